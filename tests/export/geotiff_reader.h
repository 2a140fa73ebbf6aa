#pragma once
// A GeoTIFF read back through libtiff: what GIS tools find in it. libtiff knows none of the
// GeoTIFF tags and reads them as anonymous ones, their counts first; the key directory is read
// here as the GeoTIFF format lays it out.

#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace export_test {

struct GeoTiffRead {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 0, sampleFormat = 0;
    std::vector<float> heights;         // row by row
    std::optional<std::string> nodata;  // GDAL's tag, as text
    std::vector<double> pixelScale, tiepoint;
    std::string description, software, citation;
    int modelType = 0, rasterType = 0, linearUnits = 0;  // 0 when the key is missing
};

// The tags' numbers and the keys', as the GeoTIFF format gives them.
enum GeoTiffNumber : std::uint16_t {
    ModelPixelScaleTag = 33550,
    ModelTiepointTag = 33922,
    GeoKeyDirectoryTag = 34735,
    GeoAsciiParamsTag = 34737,
    GTModelTypeGeoKey = 1024,
    GTRasterTypeGeoKey = 1025,
    GTCitationGeoKey = 1026,
    ProjLinearUnitsGeoKey = 3076,
};

// The keys of a directory of version 1, revision 1.0: SHORT values as they are, and texts from
// the ASCII parameters without the '|' that ends each.
inline void ReadGeoKeys(TIFF* tif, GeoTiffRead& read) {
    std::uint32_t count = 0;
    const std::uint16_t* directory = nullptr;
    if (!TIFFGetField(tif, GeoKeyDirectoryTag, &count, &directory) || count < 4 ||
        directory[0] != 1 || directory[1] != 1 || directory[2] != 0 ||
        count != 4 + 4u * directory[3]) {
        return;
    }
    std::uint32_t asciiCount = 0;
    const char* ascii = nullptr;
    const std::string params =
        TIFFGetField(tif, GeoAsciiParamsTag, &asciiCount, &ascii) ? ascii : "";
    for (std::uint32_t at = 4; at < count; at += 4) {
        const std::uint16_t id = directory[at], location = directory[at + 1];
        const std::uint16_t values = directory[at + 2], value = directory[at + 3];
        if (location == 0 && values == 1) {
            if (id == GTModelTypeGeoKey) read.modelType = value;
            if (id == GTRasterTypeGeoKey) read.rasterType = value;
            if (id == ProjLinearUnitsGeoKey) read.linearUnits = value;
        } else if (location == GeoAsciiParamsTag && id == GTCitationGeoKey && values > 0 &&
                   std::size_t{value} + values <= params.size() &&
                   params[std::size_t{value} + values - 1] == '|') {
            read.citation = params.substr(value, values - 1u);
        }
    }
}

inline std::optional<GeoTiffRead> ReadGeoTiff(const std::filesystem::path& file) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // libtiff warns of the tags it does not know by name.
    TIFFOpenOptionsSetWarningHandlerExtR(
        options, [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
    TIFF* tif = TIFFOpenExt(file.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!tif) return std::nullopt;
    GeoTiffRead read;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &read.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &read.height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &read.bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &read.sampleFormat);
    const char* text = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text)) read.description = text;
    if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &text)) read.software = text;
    std::uint32_t count = 0;
    if (TIFFGetField(tif, TIFFTAG_GDAL_NODATA, &count, &text)) read.nodata = std::string(text);
    double* numbers = nullptr;
    if (TIFFGetField(tif, ModelPixelScaleTag, &count, &numbers)) {
        read.pixelScale.assign(numbers, numbers + count);
    }
    if (TIFFGetField(tif, ModelTiepointTag, &count, &numbers)) {
        read.tiepoint.assign(numbers, numbers + count);
    }
    if (read.bitsPerSample == 32 && read.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        read.heights.resize(std::size_t{read.width} * read.height);
        for (std::uint32_t r = 0; r < read.height; ++r) {
            TIFFReadScanline(tif, &read.heights[std::size_t{r} * read.width], r, 0);
        }
    }
    ReadGeoKeys(tif, read);
    TIFFClose(tif);
    return read;
}

}  // namespace export_test
