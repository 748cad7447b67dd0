// The standalone consoles: a site run by itself.

#include "console/builds/BuildVariants.h"

namespace {

class StandaloneRole : public RoleVariant {
public:
    ConsoleRole Role() const override { return ConsoleRole::Standalone; }
};

} // namespace

std::unique_ptr<RoleVariant> MakeStandaloneRole() {
    return std::make_unique<StandaloneRole>();
}
