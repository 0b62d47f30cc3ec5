#pragma once
// The function reference: every registered built-in function with its
// arguments, result and a one-line description, grouped by library. The texts
// live in tools/pack/function_reference.txt (built into quillon-pack); the
// names, counts and groups come from the registry, so the page follows it.
#include <string>
#include <vector>

// The reference page (docs/functions.md) as Markdown.
std::string FunctionReferenceMarkdown();

// What does not fit between the texts and the registry: a registered function
// without an entry, an entry for no registered function, an argument list
// that disagrees with the registered count, a line that cannot be read.
// Empty when everything fits.
std::vector<std::string> FunctionReferenceProblems();
