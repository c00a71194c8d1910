// What an open editor costs while nothing changes: a host's side of the VST
// module's editor or of the LV2 UI, embedded in a parent window on the X
// server in DISPLAY and idled 50 times a second, as hosts do. It prints the
// CPU time of each idle call and the share of a core that makes at 50 Hz;
// given the X server's pid, also the server's share over the same calls,
// since a round trip costs the server a wake-up too. One thread: the probe's
// main thread is the host's UI thread.
//
// With --scale N (a whole number, 1 to 4) the editor opens at that scale:
// the VST module's in a host that resizes windows on a desktop of that
// GDK_SCALE, the LV2 UI with that ui:scaleFactor.
//
//   idle_cost_probe vst MODULE [--seconds S] [--server-pid PID] [--scale N]
//   idle_cost_probe lv2 UI_MODULE BUNDLE_DIR [--seconds S] [--server-pid PID] [--scale N]
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2_urid_table.h"
#include "lv2_uris.h"
#include "module_library.h"
#include "recording_host.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 290;
constexpr long kIntervalNs = 20'000'000;  // 50 idle calls a second
constexpr int kSettleCalls = 25;          // the first paint and its expose
constexpr double kCallsPerSecond = 1e9 / static_cast<double>(kIntervalNs);

double seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return seconds(t);
}

double processCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto at = [](const timeval& v) {
        return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6;
    };
    return at(usage.ru_utime) + at(usage.ru_stime);
}

// The time on a CPU of all threads of another process, in nanoseconds from
// the scheduler's accounting (a clock tick would be too coarse); nullopt
// when it cannot be read.
std::optional<double> otherProcessCpu(long pid) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0.0;
    bool found = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream file(task.path() / "schedstat");
        double nanoseconds = 0.0;
        if (file >> nanoseconds) {
            total += nanoseconds * 1e-9;
            found = true;
        }
    }
    return found ? std::optional<double>(total) : std::nullopt;
}

void sleepUntil(timespec& next) {
    next.tv_nsec += kIntervalNs;
    if (next.tv_nsec >= 1'000'000'000) {
        next.tv_nsec -= 1'000'000'000;
        ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
}

struct Options {
    std::string kind;
    std::vector<std::string> paths;
    double seconds = 10.0;
    long serverPid = 0;
    int scale = 1;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    if (argc < 2) {
        return std::nullopt;
    }
    options.kind = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--server-pid" && i + 1 < argc) {
            options.serverPid = std::atol(argv[++i]);
        } else if (arg == "--scale" && i + 1 < argc) {
            options.scale = std::atoi(argv[++i]);
        } else {
            options.paths.push_back(arg);
        }
    }
    const size_t wanted = options.kind == "vst" ? 1 : options.kind == "lv2" ? 2 : 0;
    if (wanted == 0 || options.paths.size() != wanted || !(options.seconds > 0.0) ||
        options.scale < 1 || options.scale > 4) {
        return std::nullopt;
    }
    return options;
}

// Idles the open editor as a host would and prints what the calls cost.
void measure(const Options& options, Display* display, const std::function<void()>& idle) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int i = 0; i < kSettleCalls; ++i) {
        idle();
        XSync(display, False);
        sleepUntil(next);
    }
    const auto calls = static_cast<long>(options.seconds * kCallsPerSecond);
    const std::optional<double> serverBefore =
        options.serverPid > 0 ? otherProcessCpu(options.serverPid) : std::nullopt;
    const double processBefore = processCpu();
    double inCalls = 0.0;
    double inClockReads = 0.0;  // what reading the clock costs by itself
    for (long i = 0; i < calls; ++i) {
        const double before = threadCpu();
        idle();
        const double after = threadCpu();
        inCalls += after - before;
        inClockReads += threadCpu() - after;
        sleepUntil(next);
    }
    const double process = processCpu() - processBefore;
    const std::optional<double> serverAfter =
        options.serverPid > 0 ? otherProcessCpu(options.serverPid) : std::nullopt;

    const double perCall = inCalls / static_cast<double>(calls);
    std::printf("%s at scale %d: %ld idle calls, %.2f us CPU each, %.3f %% of a core at 50 Hz",
                options.kind.c_str(), options.scale, calls, perCall * 1e6,
                perCall * kCallsPerSecond * 100.0);
    std::printf(" (the clock read alone %.2f us)", inClockReads / static_cast<double>(calls) * 1e6);
    std::printf("; whole process %.3f %%", process / options.seconds * 100.0);
    if (serverBefore && serverAfter) {
        std::printf("; X server %.3f %%", (*serverAfter - *serverBefore) / options.seconds * 100.0);
    }
    std::printf("\n");
}

// A window as hosts hand it to a plug-in.
void* handleOf(Window window) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle is the window's XID
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

Window makeParent(Display* display, int scale) {
    const auto width = static_cast<unsigned>(kWidth * scale);
    const auto height = static_cast<unsigned>(kHeight * scale);
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    return parent;
}

int probeVst(const Options& options, Display* display, Window parent) {
    ModuleLibrary library(options.paths[0]);
    const VstEntry entry = library.loaded() ? library.entry("VSTPluginMain") : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "idle_cost_probe: cannot load %s: %s\n", options.paths[0].c_str(),
                     library.error().c_str());
        return 1;
    }
    RecordingHost host;
    if (options.scale != 1) {
        // The editor takes the desktop's scale in a host that resizes windows.
        host.resizesWindows = true;
        setenv("GDK_SCALE", std::to_string(options.scale).c_str(), 1);
    }
    AEffect* effect = host.create(entry);
    if (effect == nullptr) {
        std::fprintf(stderr, "idle_cost_probe: the module made no effect\n");
        return 1;
    }
    const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0F);
    };
    dispatch(effOpen);
    dispatch(effMainsChanged, 1);
    if (dispatch(effEditOpen, 0, handleOf(parent)) != 1) {
        std::fprintf(stderr, "idle_cost_probe: the editor did not open\n");
        return 1;
    }
    ERect* rect = nullptr;
    dispatch(effEditGetRect, 0, static_cast<void*>(&rect));
    if (rect == nullptr || rect->right - rect->left != kWidth * options.scale) {
        std::fprintf(stderr, "idle_cost_probe: the editor did not open at scale %d\n",
                     options.scale);
        return 1;
    }
    measure(options, display, [&] { dispatch(effEditIdle); });
    dispatch(effEditClose);
    dispatch(effMainsChanged, 0);
    dispatch(effClose);
    return 0;
}

void ignoreWrite(LV2UI_Controller /*controller*/, uint32_t /*port*/, uint32_t /*size*/,
                 uint32_t /*protocol*/, const void* /*buffer*/) {}

int probeLv2(const Options& options, Display* display, Window parent) {
    // Kept loaded, as hosts keep UI modules.
    void* module = dlopen(options.paths[0].c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    const auto entry =
        module != nullptr
            ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"))
            : nullptr;
    const LV2UI_Descriptor* descriptor = entry != nullptr ? entry(0) : nullptr;
    if (descriptor == nullptr) {
        std::fprintf(stderr, "idle_cost_probe: no UI in %s\n", options.paths[0].c_str());
        return 1;
    }
    UridTable urids;
    LV2_Feature mapFeature{LV2_URID__map, urids.featureData()};
    LV2_Feature parentFeature{LV2_UI__parent, handleOf(parent)};
    auto scaleFactor = static_cast<float>(options.scale);
    const LV2_Options_Option scaleOptions[] = {
        {LV2_OPTIONS_INSTANCE, 0, urids(LV2_UI__scaleFactor), sizeof(float), urids(LV2_ATOM__Float),
         &scaleFactor},
        {}};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(scaleOptions)};
    const LV2_Feature* features[] = {&mapFeature, &parentFeature, &optionsFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui =
        descriptor->instantiate(descriptor, lv2_uris::kPlugin, options.paths[1].c_str(),
                                ignoreWrite, nullptr, &widget, features);
    const auto* idle = ui != nullptr ? static_cast<const LV2UI_Idle_Interface*>(
                                           descriptor->extension_data(LV2_UI__idleInterface))
                                     : nullptr;
    if (idle == nullptr) {
        std::fprintf(stderr, "idle_cost_probe: the UI did not open\n");
        return 1;
    }
    XWindowAttributes shown{};
    if (widget == nullptr ||
        XGetWindowAttributes(display, static_cast<Window>(reinterpret_cast<uintptr_t>(widget)),
                             &shown) == 0 ||
        shown.width != kWidth * options.scale) {
        std::fprintf(stderr, "idle_cost_probe: the UI did not open at scale %d\n", options.scale);
        return 1;
    }
    measure(options, display, [&] { idle->idle(ui); });
    descriptor->cleanup(ui);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: idle_cost_probe vst MODULE [--seconds S] [--server-pid PID] "
                     "[--scale N]\n"
                     "       idle_cost_probe lv2 UI_MODULE BUNDLE_DIR [--seconds S] "
                     "[--server-pid PID] [--scale N]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "idle_cost_probe: no X display (DISPLAY)\n");
        return 1;
    }
    const Window parent = makeParent(display, options->scale);
    const int status = options->kind == "vst" ? probeVst(*options, display, parent)
                                              : probeLv2(*options, display, parent);
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    return status;
}
