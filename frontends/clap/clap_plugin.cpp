// Construction, the host's extensions, activation and the instrument's
// reports to the host. Main thread, apart from the reports, which come on the
// thread that made the change.
#include "clap_plugin.h"

#include <clap/ext/gui.h>

#include <algorithm>
#include <cstring>

#include "clap_extensions.h"
#include "editor.h"

namespace {

template <typename Extension>
const Extension* hostExtension(const clap_host_t* host, const char* id) {
    if (host == nullptr || host->get_extension == nullptr) {
        return nullptr;
    }
    return static_cast<const Extension*>(host->get_extension(host, id));
}

}  // namespace

LumivoxClap::LumivoxClap(const clap_host_t* host, const clap_plugin_t& callbacks,
                         const clap_plugin_descriptor_t* descriptor)
    : face(callbacks), host(host), editor(std::make_unique<Editor>(core)) {
    face.desc = descriptor;
    face.plugin_data = this;
    // The defaults' own reports: the host reads the values when it needs them.
    pending.drain([](PendingReports::Kind, int32_t, float) {});
}

LumivoxClap::~LumivoxClap() { guiDestroy(); }

LumivoxClap* LumivoxClap::from(const clap_plugin_t* plugin) {
    return plugin != nullptr ? static_cast<LumivoxClap*>(plugin->plugin_data) : nullptr;
}

bool LumivoxClap::init() {
    // A host may hand out its extensions only from init on.
    hostParams = hostExtension<clap_host_params_t>(host, CLAP_EXT_PARAMS);
    hostThreads = hostExtension<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
    hostTimers = hostExtension<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    hostFds = hostExtension<clap_host_posix_fd_support_t>(host, CLAP_EXT_POSIX_FD_SUPPORT);
    hostGui = hostExtension<clap_host_gui_t>(host, CLAP_EXT_GUI);
    hostState = hostExtension<clap_host_state_t>(host, CLAP_EXT_STATE);
    return true;
}

bool LumivoxClap::activate(double rate) {
    if (!(rate > 0.0) || offMainThread()) {
        return false;
    }
    sampleRate = rate;
    return true;
}

void LumivoxClap::deactivate() {}

void LumivoxClap::reset() { heldNotes.clear(); }

const void* LumivoxClap::extension(const char* id) const { return clapExtension(id); }

bool LumivoxClap::offMainThread() const {
    return hostThreads != nullptr && hostThreads->is_main_thread != nullptr &&
           !hostThreads->is_main_thread(host);
}

bool LumivoxClap::paramValue(clap_id id, double& value) const {
    if (id >= static_cast<clap_id>(kNumParams)) {
        return false;
    }
    value = core.getParameter(static_cast<int32_t>(id));
    return true;
}

// --- Reports

LumivoxClap::ReportScope::ReportScope(LumivoxClap& owner, const clap_output_events_t* out)
    : owner(owner) {
    owner.reportList = out;
    owner.reportFrame = 0;
    owner.reportThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    owner.sendPending();
}

LumivoxClap::ReportScope::~ReportScope() {
    owner.reportThread.store(std::thread::id{}, std::memory_order_relaxed);
    owner.reportList = nullptr;
}

bool LumivoxClap::inReportScope() const {
    return reportThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void LumivoxClap::sendReport(uint16_t type, int32_t index, float normalized) {
    if (reportList == nullptr || reportList->try_push == nullptr) {
        return;
    }
    // Stamped inside the block: a report at its end belongs to its last frame.
    const uint32_t frame = blockFrames == 0 ? 0 : std::min(reportFrame, blockFrames - 1);
    if (type == CLAP_EVENT_PARAM_VALUE) {
        clap_event_param_value_t event{};
        event.header = {sizeof event, frame, CLAP_CORE_EVENT_SPACE_ID, type, 0};
        event.param_id = static_cast<clap_id>(index);
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = normalized;
        reportList->try_push(reportList, &event.header);
        return;
    }
    clap_event_param_gesture_t event{};
    event.header = {sizeof event, frame, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    event.param_id = static_cast<clap_id>(index);
    reportList->try_push(reportList, &event.header);
}

void LumivoxClap::sendPending() {
    pending.drain([this](PendingReports::Kind kind, int32_t index, float value) {
        switch (kind) {
        case PendingReports::kGestureBegin:
            sendReport(CLAP_EVENT_PARAM_GESTURE_BEGIN, index, value);
            break;
        case PendingReports::kValue:
            sendReport(CLAP_EVENT_PARAM_VALUE, index, value);
            break;
        case PendingReports::kGestureEnd:
            sendReport(CLAP_EVENT_PARAM_GESTURE_END, index, value);
            break;
        }
    });
}

void LumivoxClap::requestFlush() const {
    if (hostParams != nullptr && hostParams->request_flush != nullptr) {
        hostParams->request_flush(host);
    }
}

void LumivoxClap::automate(int32_t index, float normalized) {
    if (inReportScope()) {
        sendReport(CLAP_EVENT_PARAM_VALUE, index, normalized);
        return;
    }
    pending.post(PendingReports::kValue, index, normalized);
    requestFlush();
}

void LumivoxClap::beginGesture(int32_t index) {
    pending.post(PendingReports::kGestureBegin, index);
    requestFlush();
}

void LumivoxClap::endGesture(int32_t index) {
    pending.post(PendingReports::kGestureEnd, index);
    requestFlush();
}

void LumivoxClap::reloadAll() {
    // A restored state: the host reads every value again and records none.
    if (hostParams != nullptr && hostParams->rescan != nullptr) {
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    }
}

void LumivoxClap::stateChanged() {
    // mark_dirty is a main-thread call; the editor loads its scales there.
    if (hostState != nullptr && hostState->mark_dirty != nullptr && !offMainThread()) {
        hostState->mark_dirty(host);
    }
}
