/*
 * Gathers what a host's picture is drawn from into a map for QML; the brand's four entries go in
 * together or not at all.
 */
#include "hosts/HostPicture.h"

#include <QColor>

#include "globe/GlobeTheme.h"
#include "kit/QtText.h"

namespace sentora {
namespace {}  // namespace

QVariantMap hostPicture(const HostSummary& host) {
    QVariantMap parts{{"appPath", text(host.app->path)}, {"kindColor", globeColor(host.category)}};
    if (host.brand) {
        // Packed as 0xRRGGBB: 0x336699 gives 51, 102, 153.
        const std::uint32_t rgb = host.brand->color;
        parts.insert({{"brand", text(host.brand->name)},
                      {"domain", text(host.brand->domain)},
                      {"initials", text(host.brand->initials())},
                      {"brandColor", QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)}});
    }
    return parts;
}

}  // namespace sentora
