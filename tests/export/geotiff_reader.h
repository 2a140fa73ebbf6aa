#pragma once
// A GeoTIFF read back through libtiff and libgeotiff: what GIS tools find in it.

#include <geotiff/geotiffio.h>
#include <geotiff/xtiffio.h>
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

inline std::optional<GeoTiffRead> ReadGeoTiff(const std::filesystem::path& file) {
    XTIFFInitialize();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // libtiff warns of GDAL's tag, which it does not know by name.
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
    // An unknown tag comes back as an anonymous field, its count first.
    std::uint32_t count = 0;
    if (TIFFGetField(tif, TIFFTAG_GDAL_NODATA, &count, &text)) read.nodata = std::string(text);
    std::uint16_t values = 0;
    double* numbers = nullptr;
    if (TIFFGetField(tif, TIFFTAG_GEOPIXELSCALE, &values, &numbers)) {
        read.pixelScale.assign(numbers, numbers + values);
    }
    if (TIFFGetField(tif, TIFFTAG_GEOTIEPOINTS, &values, &numbers)) {
        read.tiepoint.assign(numbers, numbers + values);
    }
    if (read.bitsPerSample == 32 && read.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        read.heights.resize(std::size_t{read.width} * read.height);
        for (std::uint32_t r = 0; r < read.height; ++r) {
            TIFFReadScanline(tif, &read.heights[std::size_t{r} * read.width], r, 0);
        }
    }
    if (GTIF* keys = GTIFNew(tif)) {
        const auto shortKey = [keys](geokey_t key) {
            geocode_t value = 0;
            return GTIFKeyGet(keys, key, &value, 0, 1) == 1 ? int{value} : 0;
        };
        read.modelType = shortKey(GTModelTypeGeoKey);
        read.rasterType = shortKey(GTRasterTypeGeoKey);
        read.linearUnits = shortKey(ProjLinearUnitsGeoKey);
        tagtype_t type{};
        const int length = GTIFKeyInfo(keys, GTCitationGeoKey, nullptr, &type);
        if (length > 0) {
            std::vector<char> citation(static_cast<std::size_t>(length) + 1, '\0');
            GTIFKeyGet(keys, GTCitationGeoKey, citation.data(), 0, length);
            read.citation = citation.data();
        }
        GTIFFree(keys);
    }
    XTIFFClose(tif);
    return read;
}

}  // namespace export_test
