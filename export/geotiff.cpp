// The file is a plain TIFF of one sample a pixel, IEEE floats, uncompressed strips, which every
// GIS tool reads. Its GeoTIFF keys name a user-defined model type with its citation and linear
// unit, which GIS tools take as a local (engineering) coordinate system: the world's X east and
// Y north, rows from the largest Y down as the heightmap's are. The pixel scale gives the cell
// size, and the tie point puts the corner of the first cell, half a cell up and left of its
// centre, at its place, the cells being areas (RasterPixelIsArea). GDAL's nodata tag, a number
// written as text, marks the cells outside the triangle. libtiff knows none of these tags and
// takes them declared by number; the keys' own directory is made in export/geo_keys.cpp.
//
// libtiff writes through a client I/O that streams the file as it comes. It writes the header
// first, then the strips in order, then, at the end, the tags' data and the directory after
// them, seeking back over the tags' data to put the directory before it, and back to the header
// to record where the directory lies. So the strips go out as they are written, the directory
// and the tags' data are held until the file is closed, and the header is written at once with
// the directory's place already in it: right after the strips, whose size the uncompressed
// floats fix. libtiff's own record of that place must then agree, or the file fails. Its errors
// and warnings go to the reason instead of standard error.

#include "export/geotiff.h"

#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "export/bytes.h"
#include "export/geo_keys.h"

namespace exporter {
namespace {

// The classic TIFF header: the byte order, the version, then the directory's offset.
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t DirectoryOffsetAt = 4;

// What libtiff's client I/O writes: the bytes handed on so far, those held after them, and the
// place libtiff is at.
class StreamedFile {
public:
    StreamedFile(const StreamOutput& output, std::uint32_t side, std::uint32_t directoryOffset)
        : out_(output, side), directoryOffset_(directoryOffset) {}

    // Takes size bytes at the place libtiff is at; false when they cannot be taken.
    bool Write(const char* data, std::size_t size) {
        if (at_ < handedOn_) return Rewrite(data, size);
        const std::size_t offset = at_ - handedOn_;
        // The strips come in order, each at the end: they go on at once.
        if (inOrder_ && offset == held_.size() && at_ != 0) {
            out_.Append({data, size});
            handedOn_ += size;
        } else if (at_ == 0 && size == HeaderSize && held_.empty()) {
            std::memcpy(header_.data(), data, size);
            PutU32LittleEndian(header_.data() + DirectoryOffsetAt, directoryOffset_);
            out_.Append({header_.data(), size});
            handedOn_ += size;
        } else {
            inOrder_ = false;
            if (offset + size > held_.size()) held_.resize(offset + size);
            std::memcpy(held_.data() + offset, data, size);
        }
        at_ += size;
        return true;
    }

    void Seek(std::size_t at) { at_ = at; }
    std::size_t At() const { return at_; }
    std::size_t Size() const { return handedOn_ + held_.size(); }

    // After a row is written: hands on what has gathered.
    bool RowDone() { return out_.Flush(1); }
    // Hands on what was held, once the file is closed.
    bool Finish() {
        out_.Append(held_);
        return out_.Finish();
    }

    std::string why;  // the first error libtiff told, or the stream's

private:
    // Only the directory's offset in the header may be written again, and only as it was.
    bool Rewrite(const char* data, std::size_t size) {
        if (at_ + size <= HeaderSize && std::memcmp(header_.data() + at_, data, size) == 0) {
            at_ += size;
            return true;
        }
        if (why.empty()) why = "libtiff went back to bytes already written";
        return false;
    }

    BlockOutput out_;
    std::uint32_t directoryOffset_;
    std::array<char, HeaderSize> header_{};
    std::size_t handedOn_ = 0;
    std::string held_;
    std::size_t at_ = 0;
    bool inOrder_ = true;
};

StreamedFile& FileOf(thandle_t handle) { return *static_cast<StreamedFile*>(handle); }

// libtiff reads nothing back from a file it writes.
tmsize_t ReadNothing(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t WriteTiffBytes(thandle_t handle, void* data, tmsize_t size) {
    // No exception may cross libtiff's C code: a failed allocation fails the write.
    try {
        if (FileOf(handle).Write(static_cast<const char*>(data), static_cast<std::size_t>(size))) {
            return size;
        }
    } catch (const std::bad_alloc&) {}
    return -1;
}

toff_t SeekTo(thandle_t handle, toff_t offset, int whence) {
    StreamedFile& file = FileOf(handle);
    const std::size_t base = whence == SEEK_CUR ? file.At() : whence == SEEK_END ? file.Size() : 0;
    file.Seek(base + static_cast<std::size_t>(offset));
    return file.At();
}

int CloseFile(thandle_t) { return 0; }

toff_t SizeOf(thandle_t handle) { return FileOf(handle).Size(); }

int MapNothing(thandle_t, void**, toff_t*) { return 0; }

void UnmapNothing(thandle_t, void*, toff_t) {}

// The values of the keys written: a user-defined model type (a local engineering system), cells
// that are areas, and EPSG's codes of the metre and the millimetre.
constexpr std::uint16_t ModelTypeUserDefined = 32767;
constexpr std::uint16_t RasterPixelIsArea = 1;
constexpr std::uint16_t LinearMetre = 9001;
constexpr std::uint16_t LinearMillimetre = 1025;

// The pixel scale's tag, which tiff.h does not name as it names the tie point's and GDAL's nodata.
constexpr ttag_t ModelPixelScaleTag = 33550;

// The tags libtiff does not know, declared to it by number: arrays whose count the caller passes,
// and texts written whole.
constexpr TIFFFieldInfo ExtraTags[] = {
    {ModelPixelScaleTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelPixelScaleTag")},
    {TIFFTAG_MODELTIEPOINTTAG, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelTiepointTag")},
    {GeoKeyDirectoryTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_SHORT, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("GeoKeyDirectoryTag")},
    {GeoAsciiParamsTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("GeoAsciiParamsTag")},
    {TIFFTAG_GDAL_NODATA, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("GDALNoDataValue")},
};

// libtiff's handler for errors: the first, in the file's reason. Its warnings concern files read
// and are dropped.
int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    StreamedFile& file = *static_cast<StreamedFile*>(user);
    if (file.why.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        file.why = std::string(module ? module : "libtiff") + ": " + text;
    }
    return 1;
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

std::string ShortestText(double v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return std::string(text, end);
}

}  // namespace

bool WriteGeoTiff(const Heightmap& map, const GeoTiffFacts& facts, const StreamOutput& output,
                  std::string& why) {
    const std::uint32_t side = map.side;
    // The strips, side x side floats, follow the header; the directory follows them.
    StreamedFile file(output, side,
                      static_cast<std::uint32_t>(HeaderSize + std::size_t{side} * side * 4));
    const std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, nullptr);
    std::unique_ptr<TIFF, CloseTiff> tif(
        TIFFClientOpenExt("heightmap", "w", &file, ReadNothing, WriteTiffBytes, SeekTo, CloseFile,
                          SizeOf, MapNothing, UnmapNothing, options.get()));
    const auto failed = [&](const char* step) {
        why = "cannot " + std::string(step) + (file.why.empty() ? "" : ": " + file.why);
        return false;
    };
    if (!tif) return failed("begin the TIFF");
    const double unit = facts.millimetresPerUnit.value_or(1);
    const bool nodata = HasNodata(map);
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif.get(), 0));
    TIFFSetField(tif.get(), TIFFTAG_IMAGEDESCRIPTION, facts.description.c_str());
    TIFFSetField(tif.get(), TIFFTAG_SOFTWARE, facts.software.c_str());
    if (TIFFMergeFieldInfo(tif.get(), ExtraTags, std::size(ExtraTags)) != 0) {
        return failed("declare the GeoTIFF tags");
    }
    if (nodata) TIFFSetField(tif.get(), TIFFTAG_GDAL_NODATA, ShortestText(GeoTiffNodata).c_str());
    const double cell = map.cellSize * unit;
    const double scale[3] = {cell, cell, 0};
    const double tiepoint[6] = {0, 0, 0, map.corner[0] * unit, map.corner[1] * unit, 0};
    TIFFSetField(tif.get(), ModelPixelScaleTag, 3, scale);
    TIFFSetField(tif.get(), TIFFTAG_MODELTIEPOINTTAG, 6, tiepoint);
    const std::optional<GeoKeyTags> keys = EncodeGeoKeys({
        {GeoKeyId::GTModelType, ModelTypeUserDefined},
        {GeoKeyId::GTRasterType, RasterPixelIsArea},
        {GeoKeyId::GTCitation,
         facts.millimetresPerUnit
             ? "Varnello ground: local engineering X east, Y north, in millimetres"
             : "Varnello ground: local engineering X east, Y north, in world units (metres)"},
        {GeoKeyId::ProjLinearUnits, facts.millimetresPerUnit ? LinearMillimetre : LinearMetre},
    });
    if (!keys ||
        !TIFFSetField(tif.get(), GeoKeyDirectoryTag, static_cast<int>(keys->directory.size()),
                      keys->directory.data()) ||
        !TIFFSetField(tif.get(), GeoAsciiParamsTag, keys->asciiParams.c_str())) {
        return failed("write the GeoTIFF keys");
    }
    const GrayDecoding height = DecodingOf(map);
    std::vector<float> row(side);
    for (std::uint32_t r = 0; r < side; ++r) {
        const std::uint16_t* grays = &map.gray[std::size_t{r} * side];
        for (std::uint32_t k = 0; k < side; ++k) {
            row[k] = grays[k] == 0 && nodata ? GeoTiffNodata
                                             : static_cast<float>(height(grays[k]) * unit);
        }
        if (TIFFWriteScanline(tif.get(), row.data(), r, 0) < 0 || !file.RowDone()) {
            return failed("write a row");
        }
    }
    if (!TIFFWriteDirectory(tif.get())) return failed("write the TIFF directory");
    tif.reset();
    if (!file.why.empty()) return failed("write the TIFF");
    return file.Finish() || failed("write the TIFF");
}

}  // namespace exporter
