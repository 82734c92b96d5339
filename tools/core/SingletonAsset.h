#pragma once
// SingletonAsset<T>: a data asset that the library loads from the content
// folder before the first scene (LoadAll, a start-up hook) and registers as
// the one instance. The file is named by the class's asset attribute:
//
//     class BuildSetting : public SingletonAsset<BuildSetting> {
//         TOLM_CLASS(BuildSetting, SingletonAsset<BuildSetting>)
//     public:
//         static constexpr SingletonAssetAttribute singletonAssetAttribute{"BuildHelpersSetting"};
//     };
//
//     const BuildSetting* settings = BuildSetting::Instance();  // nullptr: not loaded
//
// The attribute is found through the class hierarchy; a class without one
// (nor a base with one) is not loaded. A missing file is skipped silently.
// SingletonAsset<> (the non-generic base) holds LoadAll.

#include <string>
#include <string_view>

#include "engine/core/DataAsset.h"

namespace PellkinTools::Core::DesignPatterns {

// The asset's path in the content folder, without extension.
class SingletonAssetAttribute {
public:
    constexpr explicit SingletonAssetAttribute(std::string_view filename) : m_filename(filename) {}
    constexpr std::string_view Filename() const { return m_filename; }

private:
    std::string_view m_filename;
};

template <class T = void>
class SingletonAsset;

template <>
class SingletonAsset<void> : public engine::DataAsset {
    TOLM_ABSTRACT_CLASS(SingletonAsset, engine::DataAsset, "PellkinTools.Core.DesignPatterns.SingletonAsset")
public:
    // For every concrete reflected subclass with an asset attribute: loads
    // its file through Resources and, when there is one, calls Initialize()
    // on what was loaded. Runs as a start-up hook.
    static void LoadAll();

protected:
    SingletonAsset() = default;
    virtual void Initialize() = 0;

    // Filled by SingletonAsset<T> as each T registers with reflection:
    // T's attribute, found through its hierarchy, or none.
    static void Register(const engine::TypeInfo& (*type)(), const SingletonAssetAttribute* attribute);
};

template <class T>
class SingletonAsset : public SingletonAsset<void> {
public:
    // By hand rather than TOLM_ABSTRACT_CLASS: building this TypeInfo (which
    // T's registration does) also enters T in LoadAll's table.
    using Super = SingletonAsset<void>;
    using ReflectedClass = SingletonAsset;
    static const engine::TypeInfo& StaticType() {
        static const engine::TypeInfo& info = Build();
        return info;
    }
    const engine::TypeInfo& GetType() const override { return StaticType(); }
    friend struct engine::ClassAccess;

    static T* Instance() { return instance.Get(); }

protected:
    SingletonAsset() = default;

    void Initialize() override { instance = static_cast<T*>(this); }

    static inline engine::Ref<T> instance;

private:
    static const engine::TypeInfo& Build() {
        const engine::TypeInfo& info = engine::ClassAccess::Build<SingletonAsset>(
                "PellkinTools.Core.DesignPatterns.SingletonAsset<" + engine::DottedTypeName<T>() + ">", nullptr, true);
        if constexpr (requires { T::singletonAssetAttribute; })
            Register(&T::StaticType, &T::singletonAssetAttribute);
        else
            Register(&T::StaticType, nullptr);
        return info;
    }
};

}  // namespace PellkinTools::Core::DesignPatterns
