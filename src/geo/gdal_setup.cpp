/*
 * The drivers are registered by whichever caller comes first, and GDAL's messages are silenced by
 * a handler pushed for a scope's lifetime.
 */
#include "geo/gdal_setup.h"

#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

namespace geo::gdal {

void register_drivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

QuietErrors::QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Without this, last() could give an older error as this scope's reason.
    CPLErrorReset();
}

QuietErrors::~QuietErrors() {
    CPLPopErrorHandler();
}

std::string QuietErrors::last(const std::string& otherwise) const {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? std::string(message) : otherwise;
}

}  // namespace geo::gdal
