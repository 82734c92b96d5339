#pragma once
// `tolm describe`: the fields a content file may write for a class, read
// from the classes' reflection, so what it prints is what loading accepts.
//
//   tolm describe --list                 every class content can name: name <TAB> kind
//   tolm describe CLASS                  its fields: name, type, default, bounds
//   tolm describe CLASS --markdown       the same as a Markdown table (as the docs hold)
//
// CLASS is the name content writes ("Door") or the full dotted name. The
// fields are the serialized ones, base class first, in declaration order;
// hidden fields (keys) are left out. Defaults are those of a new instance,
// written as content writes them. Bounds are the checks loading applies
// beyond the type (> 0, >= 0, a range). A record a field holds (a plain
// struct, or a list of them) follows with its own fields.
//
// Exit status: 0 done; 2 no class given, or one that content cannot name
// (one line on stderr with the closest names).

#include <CLI/CLI.hpp>
#include <string>

class DescribeCommand {
public:
    // Adds the sub-command to the application's command line.
    explicit DescribeCommand(CLI::App& tolm);

    // True when the command line named `describe`.
    bool Chosen() const { return m_describe->parsed(); }
    // Runs it; returns the exit status.
    int Run();

private:
    CLI::App* m_describe = nullptr;
    std::string m_class;
    bool m_list = false;
    bool m_markdown = false;
};
