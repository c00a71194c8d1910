// For a module that carries its own C++ runtime: the runtime's emergency
// exception pool was allocated when the module loaded and nothing else frees
// it, so every unload would leave 71 KB behind in a host that rescans its
// plug-ins. Runs once, when the loader unloads the module.
#include <cstddef>  // defines __GLIBCXX__ for the runtime that is linked in

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __freeres() noexcept;  // NOLINT(bugprone-reserved-identifier)
}

namespace {

__attribute__((destructor)) void releaseRuntimePool() { __gnu_cxx::__freeres(); }

}  // namespace
#endif
