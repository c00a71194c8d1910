// The interfaces that VST3 hosts and validators require of a class by the
// interface version it names: from 3.7 on, IProcessContextRequirements,
// reached from any interface of the object.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "vst3_host.h"

namespace {

// The major and minor number of a class's "VST 3.x.y".
std::pair<int, int> sdkVersionOf(const v3_class_info_2& info) {
    int major = 0;
    int minor = 0;
    if (std::sscanf(info.sdk_version, "VST %d.%d", &major, &minor) != 2) {
        return {0, 0};
    }
    return {major, minor};
}

TEST(Vst3Interfaces, AClassOf37OrLaterAnswersProcessContextRequirementsAndAsksForNothing) {
    Vst3Host host(LUMIVOX_VST3_BUNDLE_DIR);
    ASSERT_TRUE(host.ok()) << host.error();
    v3_plugin_factory** factory = host.factory();
    void* second = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_2_iid,
                                         reinterpret_cast<v3_plugin_factory_2***>(&second)),
              V3_OK);
    auto** factory2 = static_cast<v3_plugin_factory_2**>(second);
    v3_class_info_2 info{};
    ASSERT_EQ(v3_cpp_obj(factory2)->get_class_info_2(factory2, 0, &info), V3_OK);
    const auto [major, minor] = sdkVersionOf(info);
    ASSERT_EQ(major, 3) << info.sdk_version;
    ASSERT_GE(minor, 7) << "the class names no version that requires the interface";

    // Asked through the component, the processor and the controller alike.
    for (void* from : {static_cast<void*>(host.component()), static_cast<void*>(host.processor()),
                       static_cast<void*>(host.controller())}) {
        void* answer = nullptr;
        auto** unknown = static_cast<v3_funknown**>(from);
        ASSERT_EQ((*unknown)->query_interface(from, v3_process_context_requirements_iid, &answer),
                  V3_OK);
        ASSERT_NE(answer, nullptr);
        auto** requirements = static_cast<v3_process_context_requirements_cpp**>(answer);
        EXPECT_EQ((*requirements)->req.get_process_context_requirements(answer), 0U);
        // It is the one object: asked back, it gives the same processor.
        void* processor = nullptr;
        ASSERT_EQ((*requirements)->query_interface(answer, v3_audio_processor_iid, &processor),
                  V3_OK);
        EXPECT_EQ(processor, static_cast<void*>(host.processor()));
        (*static_cast<v3_funknown**>(processor))->unref(processor);
        (*requirements)->unref(answer);
    }
}

}  // namespace
