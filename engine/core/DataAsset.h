#pragma once
// DataAsset: a reflected object that lives outside scenes (level records,
// sequences, settings). Content files create them; World::Clone copies one
// with all its serialized fields.

#include <string>

#include "engine/core/Reflection.h"

namespace engine {

class DataAsset : public Object {
    TOLM_CLASS(DataAsset, Object)
public:
    std::string_view Name() const override { return m_name; }
    void Name(std::string_view name) override { m_name = name; }

private:
    std::string m_name;
};

}  // namespace engine
