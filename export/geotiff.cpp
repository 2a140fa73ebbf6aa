// The file is a plain TIFF of one sample a pixel, IEEE floats, uncompressed strips, which every
// GIS tool reads. Its GeoTIFF keys name a user-defined model type with its citation and linear
// unit, which GIS tools take as a local (engineering) coordinate system: the world's X east and
// Y north, rows from the largest Y down as the heightmap's are. The pixel scale gives the cell
// size, and the tie point puts the corner of the first cell, half a cell up and left of its
// centre, at its place, the cells being areas (RasterPixelIsArea). GDAL's nodata tag, a number
// written as text, marks the cells outside the triangle.
//
// libtiff writes through a client I/O into a string, which it seeks in: a TIFF's header points to
// its directory, written last. Its errors and warnings go to the reason instead of standard
// error.

#include "export/geotiff.h"

#include <geotiff/geotiffio.h>
#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace exporter {
namespace {

// What libtiff's client I/O reads and writes: the file's bytes and the place it is at.
struct MemoryFile {
    std::string bytes;
    std::size_t at = 0;
    std::string why;  // the first error libtiff or libgeotiff told
};

MemoryFile& FileOf(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t ReadBytes(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile& file = FileOf(handle);
    if (file.at >= file.bytes.size()) return 0;
    const std::size_t count = std::min(static_cast<std::size_t>(size), file.bytes.size() - file.at);
    std::memcpy(data, file.bytes.data() + file.at, count);
    file.at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteBytes(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile& file = FileOf(handle);
    const auto count = static_cast<std::size_t>(size);
    // No exception may cross libtiff's C code: a failed allocation fails the write.
    try {
        if (file.at + count > file.bytes.size()) file.bytes.resize(file.at + count);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(file.bytes.data() + file.at, data, count);
    file.at += count;
    return size;
}

toff_t SeekTo(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = FileOf(handle);
    const std::size_t base = whence == SEEK_CUR   ? file.at
                             : whence == SEEK_END ? file.bytes.size()
                                                  : 0;
    file.at = base + static_cast<std::size_t>(offset);
    return file.at;
}

int CloseFile(thandle_t) { return 0; }

toff_t SizeOf(thandle_t handle) { return FileOf(handle).bytes.size(); }

int MapNothing(thandle_t, void**, toff_t*) { return 0; }

void UnmapNothing(thandle_t, void*, toff_t) {}

// EPSG's code of the millimetre as a unit of length; libgeotiff names the metre alone.
constexpr int LinearMillimetre = 1025;

// libtiff's handler for errors: the first, in the file's reason. Its warnings concern files read
// and are dropped.
int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    if (file.why.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        file.why = std::string(module ? module : "libtiff") + ": " + text;
    }
    return 1;
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
    void operator()(TIFF* tif) const { XTIFFClose(tif); }
};
struct FreeGeoKeys {
    void operator()(GTIF* keys) const { GTIFFree(keys); }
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

bool GeoTiffBytes(const Heightmap& map, const GeoTiffFacts& facts, std::string& bytes,
                  std::string& why) {
    MemoryFile file;
    // The heights, the offset and length of each strip (at most a row each, 8 bytes a row in
    // all), and the tags, so that the string is never copied as it grows.
    file.bytes.reserve(std::size_t{map.side} * (map.side * sizeof(float) + 8) + 65536);
    // The GeoTIFF tags known to libtiff before the file is opened, as XTIFFClientOpen does.
    XTIFFInitialize();
    const std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, nullptr);
    std::unique_ptr<TIFF, CloseTiff> tif(
        TIFFClientOpenExt("heightmap", "w", &file, ReadBytes, WriteBytes, SeekTo, CloseFile, SizeOf,
                          MapNothing, UnmapNothing, options.get()));
    const auto failed = [&](const char* step) {
        why = "cannot " + std::string(step) + (file.why.empty() ? "" : ": " + file.why);
        return false;
    };
    if (!tif) return failed("begin the TIFF");
    const double unit = facts.millimetresPerUnit.value_or(1);
    const std::uint32_t side = map.side;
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
    if (nodata) {
        // libtiff knows GDAL's tag by its number alone; it is text, written whole.
        const TIFFFieldInfo nodataTag = {TIFFTAG_GDAL_NODATA,
                                         TIFF_VARIABLE,
                                         TIFF_VARIABLE,
                                         TIFF_ASCII,
                                         FIELD_CUSTOM,
                                         1,
                                         0,
                                         const_cast<char*>("GDALNoDataValue")};
        if (TIFFMergeFieldInfo(tif.get(), &nodataTag, 1) != 0) return failed("declare nodata");
        TIFFSetField(tif.get(), TIFFTAG_GDAL_NODATA, ShortestText(GeoTiffNodata).c_str());
    }
    const double cell = map.cellSize * unit;
    const double scale[3] = {cell, cell, 0};
    const double tiepoint[6] = {0, 0, 0, map.corner[0] * unit, map.corner[1] * unit, 0};
    TIFFSetField(tif.get(), TIFFTAG_GEOPIXELSCALE, 3, scale);
    TIFFSetField(tif.get(), TIFFTAG_GEOTIEPOINTS, 6, tiepoint);
    {
        const std::unique_ptr<GTIF, FreeGeoKeys> keys(GTIFNew(tif.get()));
        if (!keys) return failed("begin the GeoTIFF keys");
        const std::string citation =
            facts.millimetresPerUnit
                ? "Varnello ground: local engineering X east, Y north, in millimetres"
                : "Varnello ground: local engineering X east, Y north, in world units (metres)";
        GTIFKeySet(keys.get(), GTModelTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
        GTIFKeySet(keys.get(), GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
        GTIFKeySet(keys.get(), GTCitationGeoKey, TYPE_ASCII, 0, citation.c_str());
        GTIFKeySet(keys.get(), ProjLinearUnitsGeoKey, TYPE_SHORT, 1,
                   facts.millimetresPerUnit ? LinearMillimetre : Linear_Meter);
        if (!GTIFWriteKeys(keys.get())) return failed("write the GeoTIFF keys");
    }
    const GrayDecoding height = DecodingOf(map);
    std::vector<float> row(side);
    for (std::uint32_t r = 0; r < side; ++r) {
        const std::uint16_t* grays = &map.gray[std::size_t{r} * side];
        for (std::uint32_t k = 0; k < side; ++k) {
            row[k] = grays[k] == 0 && nodata ? GeoTiffNodata
                                             : static_cast<float>(height(grays[k]) * unit);
        }
        if (TIFFWriteScanline(tif.get(), row.data(), r, 0) < 0) return failed("write a row");
    }
    if (!TIFFWriteDirectory(tif.get())) return failed("write the TIFF directory");
    tif.reset();
    if (!file.why.empty()) return failed("write the TIFF");
    bytes = std::move(file.bytes);
    return true;
}

}  // namespace exporter
