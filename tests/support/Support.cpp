// Anchor of the shared test-support library; the fixtures live beside it.
namespace BriskoTestSupport {
int Anchor() {
  return 0;
}
}  // namespace BriskoTestSupport
