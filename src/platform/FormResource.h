#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vkr {

/// Header of a binary form file: FF 0A 00, the resource name and a 0 byte, the memory flags
/// (30 10) and the size of the component stream that follows.
struct TFormResourceHeader {
  std::string Name;            ///< resource name, as stored
  std::uint32_t Size = 0;      ///< data size field as stored
  std::size_t DataOffset = 0;  ///< offset of the component stream in the file
};

/// True when the file starts with FF 0A 00, the mark of a binary form file.
bool IsBinaryForm(std::string_view file);
/// Reads the header of a binary form file; raises EStreamError (naming `fileName`) when the header
/// is cut short.
TFormResourceHeader ReadFormResourceHeader(std::string_view file, const std::string& fileName);
/// A binary form file: the header with `name`, memory flags 30 10 and the size of `stream`, then
/// `stream`.
std::string WriteFormResource(std::string_view name, std::string_view stream);
/// The same file made in `stream`'s own buffer: no copy of a stream with room for the header.
std::string WriteFormResource(std::string_view name, std::string&& stream);
/// The resource name the IDE gives a form: the root object's class name in upper case, read from
/// a component stream (empty when the stream is too short to hold one).
std::string ResourceNameOfStream(std::string_view stream);

}  // namespace vkr
