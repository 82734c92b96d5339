#pragma once
// DataAsset: a reflected object that lives outside scenes (level records,
// sequences, settings). Content files create them; World::Clone copies one
// with all its serialized fields.

#include <string>
#include <vector>

#include "engine/core/ContentProblem.h"
#include "engine/core/Reflection.h"

namespace engine {

class DataAsset : public Object {
    TOLM_CLASS(DataAsset, Object)
public:
    std::string_view Name() const override { return m_name; }
    void Name(std::string_view name) override { m_name = name; }

    // Checks content makes of the asset beyond each field's own bounds (names
    // that must be unique, references between entries). Called once an asset
    // file is read and its references resolved; a problem fails the file,
    // reported with the file and the JSON path.
    virtual void CheckAuthored(std::vector<ContentProblem>& problems) const { (void)problems; }

private:
    std::string m_name;
};

}  // namespace engine
