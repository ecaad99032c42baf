// Replaced by the framework sources.
namespace Velmora::Core {
int PlaceholderAnchor() { return 0; }
}  // namespace Velmora::Core
