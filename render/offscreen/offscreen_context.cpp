#include "render/offscreen/offscreen_context.h"

namespace vorpel {

struct OffscreenContext::Egl {};

std::unique_ptr<OffscreenContext> OffscreenContext::create(int, int, std::string& error) {
    error = "the offscreen GL context is not built yet";
    return nullptr;
}
OffscreenContext::~OffscreenContext() = default;
void* OffscreenContext::procAddress(const char*) const { return nullptr; }
bool OffscreenContext::makeCurrent() { return false; }
std::vector<uint8_t> OffscreenContext::readPixels(RowOrder) const { return {}; }
std::string OffscreenContext::rendererDescription() const { return {}; }

}  // namespace vorpel
