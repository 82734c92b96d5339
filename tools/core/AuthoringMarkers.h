#pragma once
// Markers for the authoring and build tooling, with no effect on a run.
// The member markers are reflection tags, attached where a field or method
// is registered:
//
//     t.Field<&Door::m_layer>("m_layer", engine::kSerializedField)
//         .Tag(std::make_shared<LayerDropdownAttribute>());
//
// A class's execution order is not a marker: the runtime reads the class's
// `static constexpr int executionOrder` (found through its hierarchy).
// ScriptExecutionOrderAttribute only carries a value for tooling that wants
// one as an object.

#include "engine/core/Reflection.h"

namespace PellkinTools::Core::Helpers {

// Kept out of the normal inspector view.
struct HideInNormalInspectorAttribute : engine::MemberTag {};
// An int edited as a choice of layer names.
struct LayerDropdownAttribute : engine::MemberTag {};
// A string edited as a choice of tags.
struct TagDropdownAttribute : engine::MemberTag {};
// Members the build tooling calls to set up a build, from the build
// settings asset or from its text record.
struct SetupBuildSettingAttribute : engine::MemberTag {};
struct SetupBuildSettingJSONAttribute : engine::MemberTag {};

class ScriptExecutionOrderAttribute {
public:
    constexpr explicit ScriptExecutionOrderAttribute(int executionOrder) : m_executionOrder(executionOrder) {}
    constexpr int ExecutionOrder() const { return m_executionOrder; }

private:
    int m_executionOrder;
};

}  // namespace PellkinTools::Core::Helpers
