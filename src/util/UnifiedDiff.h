#pragma once
// Line diffs in the unified format that `diff -u` writes and `patch` reads. Lines end at LF; a CR
// before it stays part of the line, so CR LF files diff and patch as they are.

#include <string>
#include <string_view>
#include <vector>

namespace vkr {

/// The lines of Text, each with its line end ("\n", or "\r\n" kept whole); the last line has
/// none when Text does not end with a line feed.
std::vector<std::string_view> SplitLines(std::string_view Text);

/// For each line of A, whether it is deleted, and for each line of B, whether it is inserted, in
/// a shortest edit script from A to B (Myers' O(ND) algorithm in linear space). A search deeper
/// than CostLimit edits (0: chosen from the sizes) settles for a valid, longer script.
void DiffLines(const std::vector<std::string_view>& A, const std::vector<std::string_view>& B,
               std::vector<bool>& Deleted, std::vector<bool>& Inserted, int CostLimit = 0);

/// The hunks turning Before into After, each with Context lines of context around its changes,
/// with "\ No newline at end of file" after a last line without one; empty when the texts are
/// equal. No file headers.
std::string UnifiedHunks(std::string_view Before, std::string_view After, int Context = 3);

/// A path as a patch header names it: as it is, or in double quotes with C escapes when it holds
/// a blank, a quote, a backslash or a control character (as git writes such names).
std::string PatchPathName(std::string_view Path);

}  // namespace vkr
