#include "geo/boundaries.h"

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <optional>

#include "files/files.h"
#include "geo/gdal_setup.h"

namespace geo {

namespace {

struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* t) const {
        OGRCoordinateTransformation::DestroyCT(t);
    }
};
using Transform = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

constexpr std::array<const char*, 7> kNameFields = {"名称", "name",  "乡镇", "乡",
                                                    "村",   "XZQMC", "MC"};

std::string utf8_text(const char* text) {
    if (!text) return {};
    if (CPLIsUTF8(text, -1)) return text;
    char* recoded = CPLRecode(text, "GB18030", CPL_ENC_UTF8);
    std::string out = recoded ? recoded : "";
    CPLFree(recoded);
    return out;
}

std::vector<std::string> text_fields(OGRLayer& layer) {
    std::vector<std::string> names;
    OGRFeatureDefn* definition = layer.GetLayerDefn();
    for (int i = 0; i < definition->GetFieldCount(); ++i)
        if (definition->GetFieldDefn(i)->GetType() == OFTString)
            names.push_back(utf8_text(definition->GetFieldDefn(i)->GetNameRef()));
    return names;
}

// The field the names come from: the one asked for, a usual name field, or
// the first text field; -1 for none.
int name_index(OGRLayer& layer, std::string_view asked, std::string& name) {
    OGRFeatureDefn* definition = layer.GetLayerDefn();
    auto find = [&](std::string_view wanted, bool any_case) {
        for (int i = 0; i < definition->GetFieldCount(); ++i) {
            std::string field = utf8_text(definition->GetFieldDefn(i)->GetNameRef());
            if (field == wanted || (any_case && EQUAL(field.c_str(), std::string(wanted).c_str())))
                return i;
        }
        return -1;
    };
    int index = -1;
    if (!asked.empty()) {
        index = find(asked, false);
    } else {
        for (const char* usual : kNameFields)
            if ((index = find(usual, true)) >= 0) break;
        for (int i = 0; index < 0 && i < definition->GetFieldCount(); ++i)
            if (definition->GetFieldDefn(i)->GetType() == OFTString) index = i;
    }
    if (index >= 0) name = utf8_text(definition->GetFieldDefn(index)->GetNameRef());
    return index;
}

class Reader {
  public:
    explicit Reader(OGRCoordinateTransformation* transform) : transform_(transform) {}

    // False when the points pass the limit.
    bool add(const OGRGeometry* geometry, Boundary& boundary) {
        if (!geometry) return true;
        std::unique_ptr<OGRGeometry> straight;
        if (geometry->hasCurveGeometry()) {
            straight.reset(geometry->getLinearGeometry());
            if (!straight) return true;
            geometry = straight.get();
        }
        switch (wkbFlatten(geometry->getGeometryType())) {
            case wkbPolygon:
                return add_polygon(*geometry->toPolygon(), boundary);
            case wkbMultiPolygon:
                for (const OGRPolygon* polygon : *geometry->toMultiPolygon())
                    if (!add_polygon(*polygon, boundary)) return false;
                return true;
            default:
                return true;
        }
    }

  private:
    bool add_polygon(const OGRPolygon& polygon, Boundary& boundary) {
        Polygon out;
        for (const OGRLinearRing* ring : polygon) {
            const int n = ring->getNumPoints();
            points_ += static_cast<std::size_t>(n);
            if (points_ > kMaxBoundaryPoints) return false;
            std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
            for (int i = 0; i < n; ++i) {
                x[static_cast<std::size_t>(i)] = ring->getX(i);
                y[static_cast<std::size_t>(i)] = ring->getY(i);
            }
            std::vector<int> ok(x.size(), 1);
            if (transform_ && n > 0 &&
                !transform_->Transform(x.size(), x.data(), y.data(), nullptr, ok.data()))
                continue;
            std::vector<LonLat> points;
            points.reserve(x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
                if (ok[i]) points.push_back({x[i], y[i]});
            if (points.size() >= 3) out.rings.push_back(std::move(points));
        }
        if (!out.rings.empty()) boundary.polygons.push_back(std::move(out));
        return true;
    }

    OGRCoordinateTransformation* transform_;
    std::size_t points_ = 0;
};

std::optional<Transform> to_degrees(OGRLayer& layer, std::string& reason) {
    const OGRSpatialReference* source = layer.GetSpatialRef();
    if (!source) return Transform();
    OGRSpatialReference from(*source);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference to;
    if (to.importFromEPSG(4490) != OGRERR_NONE) {
        reason = "无法建立坐标系 EPSG:4490（CGCS2000）";
        return std::nullopt;
    }
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    Transform transform(OGRCreateCoordinateTransformation(&from, &to));
    if (!transform) {
        reason = "无法把边界图层的坐标系换算为经纬度";
        return std::nullopt;
    }
    return transform;
}

}  // namespace

BoundaryLayer read_boundaries(const std::filesystem::path& path, std::string_view name_field) {
    BoundaryLayer out;
    const std::string shown = files::path_text(path);
    std::error_code error;
    int fd = files::open_for_reading(path, error, kMaxBoundaryBytes);
    if (fd < 0) {
        out.reason = files::read_failure(path, error, kMaxBoundaryBytes);
        return out;
    }
    ::close(fd);

    gdal::register_drivers();
    gdal::QuietErrors quiet;
    const char* const drivers[] = {"GeoJSON", "ESRI Shapefile", "GPKG", nullptr};
    Dataset dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
    if (!dataset) {
        out.reason = "无法读取边界图层" + shown + "：" +
                     quiet.last("不是 GeoJSON、Shapefile 或 GeoPackage 文件");
        return out;
    }
    for (OGRLayer* layer : dataset->GetLayers()) {
        std::string reason;
        std::optional<Transform> transform = to_degrees(*layer, reason);
        if (!transform) {
            out.reason = reason + "：" + shown;
            return out;
        }
        std::string name;
        int index = name_index(*layer, name_field, name);
        if (!name_field.empty() && index < 0) {
            out.reason = "边界图层" + shown + "中没有字段“" + std::string(name_field) + "”";
            return out;
        }
        Reader reader(transform->get());
        std::vector<Boundary> boundaries;
        layer->ResetReading();
        for (auto& feature : *layer) {
            Boundary boundary;
            if (index >= 0) boundary.name = utf8_text(feature->GetFieldAsString(index));
            if (!reader.add(feature->GetGeometryRef(), boundary)) {
                out.reason = "边界图层" + shown + "太大：多边形的点超过" +
                             std::to_string(kMaxBoundaryPoints / 10000) + "万个";
                return out;
            }
            if (!boundary.polygons.empty()) boundaries.push_back(std::move(boundary));
        }
        if (boundaries.empty()) continue;
        out.boundaries = std::move(boundaries);
        out.text_fields = text_fields(*layer);
        out.name_field = index >= 0 ? name : std::string();
        return out;
    }
    out.reason = "边界图层" + shown + "中没有多边形";
    return out;
}

}  // namespace geo
