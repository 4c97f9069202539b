/*
 * A layer is built by GDAL under a temporary name in the target's folder, given the old file's
 * permissions, flushed to disk and only then renamed over the target. Each step returns an empty
 * text or a reason, and the first reason skips the steps after it. On failure the temporary file
 * and the side files SQLite may leave are removed, and the target stays as it was.
 */
#include "geo/geopackage.h"

#include <cpl_error.h>
#include <fcntl.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "files/files.h"
#include "files/temporaries.h"
#include "geo/gdal_setup.h"

namespace geo {

namespace {

struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

OGRFieldType field_type(FieldType type) {
    switch (type) {
        case FieldType::real:
            return OFTReal;
        case FieldType::integer:
            return OFTInteger64;
        case FieldType::text:
            break;
    }
    return OFTString;
}

// A value is written only where its JSON type fits: a whole number may go into a real field, but
// 2.0 in an integer field becomes null, as does a number in a text field.
void set_value(OGRFeature& feature, int i, FieldType type, const calc::Json& value) {
    if (type == FieldType::text && value.is_string()) {
        feature.SetField(i, value.get_ref<const std::string&>().c_str());
    } else if (type == FieldType::real && value.is_number() && std::isfinite(value.get<double>())) {
        feature.SetField(i, value.get<double>());
    } else if (type == FieldType::integer && value.is_number_integer()) {
        feature.SetField(i, static_cast<GIntBig>(value.get<std::int64_t>()));
    } else {
        feature.SetFieldNull(i);
    }
}

// The layer into a new GeoPackage at `file`; the reason when it fails.
std::string write_layer(const std::string& file, const PointLayer& layer) {
    gdal::register_drivers();
    // Declared before the dataset and so destroyed after it: the close on an early return is
    // silenced too.
    gdal::QuietErrors quiet;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (!driver) return "GDAL 没有 GeoPackage 驱动";
    // No raster size and no bands: the dataset holds vector layers only.
    Dataset dataset(driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) return quiet.last("无法建立 GeoPackage 文件");
    OGRSpatialReference cgcs2000;
    if (cgcs2000.importFromEPSG(4490) != OGRERR_NONE)
        return quiet.last("无法建立坐标系 EPSG:4490（CGCS2000）");
    // EPSG:4490 itself puts latitude first. This makes x the longitude, as the points below are
    // built; without it the axes would be taken as exchanged.
    cgcs2000.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const char* options[] = {"FID=fid", "GEOMETRY_NAME=geom", nullptr};
    OGRLayer* out =
        dataset->CreateLayer(layer.name.c_str(), &cgcs2000, wkbPoint, const_cast<char**>(options));
    if (!out) return quiet.last("无法建立图层");
    for (const LayerField& field : layer.fields) {
        OGRFieldDefn definition(field.name.c_str(), field_type(field.type));
        if (out->CreateField(&definition) != OGRERR_NONE)
            return quiet.last("无法建立字段“" + field.name + "”");
    }
    // One transaction for all points, since SQLite would otherwise commit each insert by itself,
    // which is far slower. A return before the commit needs no rollback, as the caller deletes the
    // file.
    if (dataset->StartTransaction() != OGRERR_NONE) return quiet.last("无法开始写入");
    for (const PointFeature& point : layer.features) {
        OGRFeature feature(out->GetLayerDefn());
        feature.SetFID(point.fid);
        // Values beyond the fields are ignored, and fields beyond the values stay unset.
        for (std::size_t i = 0; i < layer.fields.size() && i < point.values.size(); ++i)
            set_value(feature, static_cast<int>(i), layer.fields[i].type, point.values[i]);
        // The feature takes ownership of the point, so it must not be deleted here.
        feature.SetGeometryDirectly(new OGRPoint(point.point.lon, point.point.lat));
        if (out->CreateFeature(&feature) != OGRERR_NONE) return quiet.last("无法写入地块");
    }
    if (dataset->CommitTransaction() != OGRERR_NONE) return quiet.last("无法完成写入");
    // Closing still writes, but reset() returns nothing, so the last error is the only sign of a
    // failure. It is cleared first so that an earlier message is not taken for one.
    CPLErrorReset();
    dataset.reset();  // the GeoPackage is complete once closed
    if (CPLGetLastErrorType() >= CE_Failure) return quiet.last("无法完成写入");
    return {};
}

std::string system_reason(int error) {
    return std::strerror(error);
}

// Flushes the finished file to the disk.
std::string flush(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return system_reason(errno);
    int result = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    int error = errno;
    ::close(fd);
    return result == 0 ? std::string() : system_reason(error);
}

void remove_leftovers(const std::string& temporary) {
    files::remove_temporary(temporary);
    // These are SQLite's journal and write-ahead files; unlinking one that does not exist fails
    // without harm.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink((temporary + suffix).c_str());
}

}  // namespace

std::string write_geopackage(const std::filesystem::path& path, const PointLayer& layer) {
    files::OutputFile output = files::output_file(path);
    if (!output.refusal.empty()) return output.refusal;
    const std::filesystem::path& target = output.file;
    // The temporary file must share the target's folder, as rename cannot cross file systems. A
    // bare file name has no parent path and means the current folder.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // The name is taken as for every atomic write, then left free: GDAL
    // makes a GeoPackage only where nothing is.
    std::string temporary = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = files::create_temporary(temporary);
    if (fd < 0) return system_reason(errno);
    ::close(fd);
    ::unlink(temporary.c_str());

    std::string failure = write_layer(temporary, layer);
    if (failure.empty()) {
        struct stat old {};
        // The mask keeps the permission bits and drops the file type. With no old file, the mode
        // GDAL created stays.
        if (::stat(target.c_str(), &old) == 0) ::chmod(temporary.c_str(), old.st_mode & 07777);
        failure = flush(temporary);
    }
    // Whatever was put in the target's place meanwhile is replaced only
    // where a write may replace it.
    if (failure.empty()) failure = files::output_file(target).refusal;
    // The rename swaps the files in one step, so it comes after the flush: the target's name never
    // points to data that is not yet on disk.
    if (failure.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = system_reason(errno);
    if (!failure.empty()) {
        remove_leftovers(temporary);
        return failure;
    }
    files::forget_temporary(temporary);
    return {};
}

}  // namespace geo
