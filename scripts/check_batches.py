#!/usr/bin/env python3
"""Checks that no file of a batched library can change what a later file of its batch means.

The test builds compile a BATCHED library's sources in batch files, each including several
sources in turn (quill_batches in cmake/Quill.cmake), so one file's private names stay visible
to the files after it: every anonymous namespace of a batch is one namespace. A later file
whose call names an earlier file's private helper then either fails to compile or, worse,
silently picks that helper's overload. This check reads the batch files of a configured build
folder and, for every member, the names it keeps to itself:

  * everything declared directly in an anonymous namespace (functions, variables, types,
    aliases and the enumerators of unscoped enums);
  * static functions and variables, and const or constexpr variables that are neither extern
    nor inline, at namespace scope;
  * macros it defines and does not #undef.

It fails when such a name occurs in a later member of the same batch other than after `.`,
`->` or `::` (a use, or a definition of its own), or when a member leaves a namespace-wide
`using namespace` that a later member does not state itself. The fix is a name that says what
the helper does in its own file, an #undef after the macro's last use, or a using-directive
inside the functions that need it.

The scan is lexical (comments and literals removed, braces followed), not a compiler: it may
report a name that cannot actually be captured, never the reverse for the forms above.

Usage: check_batches.py SOURCE_DIR BUILD_DIR
"""
import collections
import pathlib
import re
import subprocess
import sys

IDENT = r"[A-Za-z_]\w*"
KEYWORDS = {
    "const", "constexpr", "static", "inline", "extern", "template", "typename", "unsigned",
    "signed", "volatile", "auto", "void", "int", "char", "bool", "float", "double", "long",
    "short", "operator", "noexcept", "override", "final", "return", "decltype", "sizeof",
    "struct", "class", "enum", "union", "using", "namespace", "thread_local", "mutable",
}
TYPE_DEFINITION = re.compile(
    r"(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+(" + IDENT + ")")
ALIAS = re.compile(r"^\s*using\s+(" + IDENT + r")\s*=")
USING_DIRECTIVE = re.compile(r"^\s*using\s+namespace\s+([\w:]+)\s*$")
USING_DECLARATION = re.compile(r"^\s*using\s+([\w:]+)::(" + IDENT + r")\s*$")
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(" + IDENT + ")", re.M)
UNDEF = re.compile(r"^[ \t]*#[ \t]*undef[ \t]+(" + IDENT + ")", re.M)
PREPROCESSOR_LINE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)


def code_of(text):
    """The text without comments, string and character literals (raw strings included)."""
    pattern = re.compile(
        r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
        re.S)

    def blank(match):
        token = match.group(0)
        if token.startswith("/"):
            return " " if token.startswith("//") else "\n" * token.count("\n") or " "
        return '""'

    return pattern.sub(blank, text)


def without_templates(head):
    """A declaration head with its leading template<...> parameter lists removed."""
    while True:
        match = re.match(r"\s*template\s*<", head)
        if not match:
            return head
        depth, i = 1, match.end()
        while i < len(head) and depth:
            depth += {"<": 1, ">": -1}.get(head[i], 0)
            i += 1
        head = head[i:]


def declared_name(head):
    """The name a namespace-scope declaration head introduces, or None for a definition of
    something declared elsewhere (a qualified name), an operator, an anonymous type or a
    namespace alias (declaring one again names the same namespace or fails to compile)."""
    head = without_templates(head).strip()
    alias = ALIAS.match(head)
    if alias:
        return alias.group(1)
    if re.match(r"(?:using|friend|static_assert|namespace)\b", head):
        return None
    if head.startswith("typedef"):
        last = re.search(r"(" + IDENT + r")\s*(?:\[[^\]]*\])?\s*$", head)
        return last.group(1) if last else None
    type_definition = TYPE_DEFINITION.match(head)
    if type_definition and not re.search(r"[(=]", head):
        return type_definition.group(1)
    if re.match(r"enum\b", head):
        return None
    declarator = re.match(r"[^(]*\(\s*[&*]\s*(" + IDENT + r")\s*\)", head)
    if declarator:
        return declarator.group(1)
    before = head[:re.search(r"[=(\[{;]", head + ";").start()]
    if re.search(r"\boperator\b", before):
        return None
    last = re.search(r"(::\s*)?~?\b(" + IDENT + r")\s*$", before)
    if not last or last.group(1) or last.group(2) in KEYWORDS:
        return None
    return last.group(2)


def further_declarators(head):
    """The names after the first in a head that declares several variables
    (`constexpr int kA = 1, kB = 2`): each name that follows a comma outside brackets."""
    names, depth = [], 0
    for i, char in enumerate(head):
        if char in "([{<":
            depth += 1
        elif char in ")]}>":
            depth -= 1
        elif char == "," and depth == 0:
            name = re.match(r"\s*[*&]*\s*(" + IDENT + ")", head[i + 1:])
            if name:
                names.append(name.group(1))
    return names


def is_internal(head, in_anonymous):
    """Whether a declaration at namespace scope has a name private to its file."""
    if in_anonymous:
        return True
    head = without_templates(head)
    if re.match(r"\s*static\b", head):
        return True
    is_variable = not re.search(r"\(", re.split(r"[={]", head, maxsplit=1)[0])
    return (is_variable and re.search(r"\b(?:const|constexpr)\b", head) is not None
            and re.search(r"\b(?:extern|inline)\b", head) is None)


def enumerators(body):
    """The enumerator names of an enum body."""
    return [m.group(1) for m in re.finditer(r"(?:^|,)\s*(" + IDENT + r")", body.strip())]


class FileNames:
    """What a file declares at namespace scope: the names private to it, its namespace-wide
    using-directives and using-declarations, and every name it declares by the namespace that
    holds it."""

    def __init__(self, code):
        self.private, self.directives = set(), []
        self.using_declarations = set()  # (namespace, name) of each `using namespace::name`
        self.declared = collections.defaultdict(set)
        code = PREPROCESSOR_LINE.sub(lambda m: "\n" * m.group(0).count("\n"), code)
        namespaces = []  # the open namespaces, innermost last: a name, "" when anonymous
        head_start = 0
        i = 0
        while i < len(code):
            char = code[i]
            head = code[head_start:i]
            if char == ";":
                directive = USING_DIRECTIVE.match(head)
                declaration = USING_DECLARATION.match(head)
                if directive:
                    self.directives.append(directive.group(1))
                elif declaration:
                    self.using_declarations.add((declaration.group(1), declaration.group(2)))
                else:
                    name = declared_name(head)
                    self.declare(name, head, namespaces)
                    if name and "(" not in head.split("=", 1)[0]:
                        for further in further_declarators(head):
                            self.declare(further, head, namespaces)
            elif char == "{":
                opened = re.search(r'\bnamespace\s*([\w:]*)\s*$|\bextern\s*""\s*$', head)
                if opened:
                    namespaces.append(opened.group(1) if opened.group(1) is not None else None)
                else:
                    self.declare(declared_name(head), head, namespaces)
                    end = matching_brace(code, i)
                    if re.search(r"\benum\b(?!\s*(?:class|struct)\b)", head):
                        for enumerator in enumerators(code[i + 1:end]):
                            self.declare(enumerator, "", namespaces)
                    i = end
                    rest = re.match(r"\s*(?:" + IDENT + r"\s*)?;", code[i + 1:])
                    if rest:
                        i += rest.end()
            elif char == "}" and namespaces:
                namespaces.pop()
            if char in ";{}":
                head_start = i + 1
            i += 1

    def declare(self, name, head, namespaces):
        if not name:
            return
        if is_internal(head, "" in namespaces):
            self.private.add(name)
        self.declared["::".join(n for n in namespaces if n)].add(name)


def matching_brace(code, start):
    depth = 0
    for i in range(start, len(code)):
        depth += {"{": 1, "}": -1}.get(code[i], 0)
        if depth == 0:
            return i
    return len(code) - 1


def macros(text):
    """Macros the file defines and does not #undef afterwards."""
    left = {}
    for match in re.finditer(DEFINE.pattern + "|" + UNDEF.pattern, text, re.M):
        if match.group(1):
            left[match.group(1)] = True
        else:
            left.pop(match.group(2), None)
    return set(left)


def unqualified_names(code):
    """Identifiers the code names other than after `.`, `->` or `::`."""
    return set(re.findall(r"(?<![\w.])(?<!->)(?<!::)(" + IDENT + ")", code))


def batches(build_dir):
    """(batch file, member paths) of the libraries' batch files in the build folder."""
    found = []
    for path in sorted(pathlib.Path(build_dir).rglob("*_batch_*.cpp")):
        members = re.findall(r'#include "([^"]+)"', path.read_text())
        if members and not members[0].startswith("tests/"):
            found.append((path.name, members))
    return found


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def within(namespace, directive):
    """Whether `using namespace <directive>` can name `namespace` (the same one, or one
    nested so that its path ends alike)."""
    return namespace == directive or namespace.endswith("::" + directive)


class Project:
    """The files of the source tree, scanned once each."""

    def __init__(self, source_dir):
        self.source = pathlib.Path(source_dir)
        self.files = {}
        self.closures = {}
        self.namespaces = None

    def file(self, path):
        """(FileNames, the identifiers it names unqualified, its leftover macros, the project
        headers it includes)."""
        if path not in self.files:
            text = (self.source / path).read_text(errors="replace")
            code = code_of(text)
            includes = [h for h in INCLUDE.findall(text) if (self.source / h).is_file()]
            self.files[path] = (FileNames(code), unqualified_names(code), macros(text), includes)
        return self.files[path]

    def headers_of(self, path):
        """The project headers a file includes, directly or through others."""
        if path not in self.closures:
            self.closures[path] = set()
            for header in self.file(path)[3]:
                self.closures[path] |= {header} | self.headers_of(header)
        return self.closures[path]

    def names_in(self, directive):
        """Every name the project's headers declare in a namespace `using namespace
        <directive>` can name."""
        if self.namespaces is None:
            self.namespaces = collections.defaultdict(set)
            headers = subprocess.run(["git", "-C", str(self.source), "ls-files", "*.h"],
                                     capture_output=True, text=True, check=True).stdout.split()
            for header in headers:
                for namespace, names in self.file(header)[0].declared.items():
                    self.namespaces[namespace] |= names
        return set().union(*(names for namespace, names in self.namespaces.items()
                             if within(namespace, directive)))


def leaks(project, earlier, later):
    """Names private to `earlier` that `later` names unqualified."""
    names, _, leftover_macros, _ = project.file(earlier)
    return sorted((names.private | leftover_macros) & project.file(later)[1])


def directive_reach(project, members, index, later):
    """(directive, names) for each using-directive of members[index] that brings names into
    `later` which `later` does not bring in itself."""
    later_names, used, _, _ = project.file(later)
    for directive in project.file(members[index])[0].directives:
        if directive in later_names.directives:
            continue
        declared = set(project.names_in(directive))
        for member in members[:index + 1]:
            for namespace, names in project.file(member)[0].declared.items():
                if within(namespace, directive):
                    declared |= names
        declared -= {name for namespace, name in later_names.using_declarations
                     if within(namespace, directive)}
        captured = sorted(declared & used)
        if captured:
            yield directive, captured


def header_clashes(project, members, index):
    """Names private to members[index] that a header included only by an earlier member
    declares in the namespace that holds the private one (its anonymous namespace is looked
    into from there): in the batch the name is ambiguous, or the header's overload wins."""
    later = members[index]
    earlier_headers = set().union(*(project.headers_of(m) for m in members[:index]))
    private = project.file(later)[0]
    clashes = set()
    for header in earlier_headers - project.headers_of(later) - {later}:
        for outer, names in project.file(header)[0].declared.items():
            for inner, own in private.declared.items():
                if outer == inner:
                    clashes |= names & own & private.private
    return sorted(clashes)


def problems(source_dir, build_dir):
    """The ways a batch member could change a later member's meaning, and the batch count."""
    project = Project(source_dir)
    found = []
    library_batches = batches(build_dir)
    for batch, members in library_batches:
        for index, earlier in enumerate(members):
            for later in members[index + 1:]:
                shared = leaks(project, earlier, later)
                if shared:
                    found.append(f"{batch}: {earlier} leaks {', '.join(shared)} into {later}")
                for directive, captured in directive_reach(project, members, index, later):
                    found.append(f"{batch}: 'using namespace {directive}' of {earlier} "
                                 f"reaches {', '.join(captured[:8])} in {later}")
            clashes = header_clashes(project, members, index)
            if clashes:
                found.append(f"{batch}: headers of earlier members declare {', '.join(clashes)}, "
                             f"private to {earlier}")
    return found, len(library_batches)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    found, count = problems(sys.argv[1], sys.argv[2])
    for problem in found:
        print(problem)
    if count == 0:
        sys.exit(f"no library batch files in {sys.argv[2]}: configure with QUILL_LIBRARY_BATCHES")
    print(f"{count} library batches, {len(found)} problems")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
