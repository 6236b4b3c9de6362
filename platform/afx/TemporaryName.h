// The name of the temporary file a save writes before it renames it over
// its target: "." + the target's name + "." + a tail of `tail` bytes (the
// caller's random letters, a mkstemp pattern), in the target's folder. A
// name the file system takes must stay one with the additions: where they
// would pass the folder's limit on a name (255 bytes on the usual file
// systems) the target's name is cut, at a character's boundary, so that
// the temporary name fits.
#pragma once
#include <cstddef>
#include <string>

// "." + `name` (cut where needed) + ".": the temporary name of a save of
// `name` in `folder` without its tail.
std::string TemporaryNamePrefix(const std::string& folder, const std::string& name, std::size_t tail);
