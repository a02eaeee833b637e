/*
 * Reads and writes the header that wraps a component stream in a binary form file, and reads the
 * resource name out of a stream. The reader and both writers share one layout: FF 0A 00, the name,
 * a 0 byte, 16-bit memory flags and a 32-bit data size. ResourceNameOfStream reads no header, only
 * the component stream itself.
 */
#include "platform/FormResource.h"

#include "platform/BinaryStream.h"
#include "platform/StreamError.h"

namespace vkr {

bool IsBinaryForm(std::string_view file) {
  // The cast is needed because char may be signed, and then file[0] compared with 0xFF would never
  // match.
  return file.size() >= 3 && static_cast<unsigned char>(file[0]) == 0xFF && file[1] == 0x0A &&
         file[2] == 0x00;
}

TFormResourceHeader ReadFormResourceHeader(std::string_view file, const std::string& fileName) {
  TBinaryReader r(file, fileName);
  TFormResourceHeader h;
  r.ReadBytes(3, "the resource type FF 0A 00");
  for (;;) {
    std::uint8_t b = r.ReadByte("the 0 byte that ends the resource name");
    if (b == 0) break;
    h.Name.push_back(static_cast<char>(b));
  }
  r.ReadU16("the memory flags");
  h.Size = r.ReadU32("the data size");
  // DataOffset is wherever the reader stands after the header; Size is returned as stored and is
  // not checked against the bytes that follow.
  h.DataOffset = r.Pos();
  return h;
}

namespace {

std::string ResourceHeader(std::string_view name, std::size_t streamSize) {
  // The size field is 32 bits wide, so a larger stream is refused rather than cut short.
  if (streamSize > UINT32_MAX) throw EStreamError("component stream too large for a form file");
  TBinaryWriter w;
  w.WriteBytes(std::string_view("\xFF\x0A\x00", 3));
  w.WriteBytes(name);
  w.WriteByte(0);
  w.WriteU16(0x1030);
  w.WriteU32(static_cast<std::uint32_t>(streamSize));
  return w.Take();
}

}  // namespace

std::string WriteFormResource(std::string_view name, std::string_view stream) {
  std::string file = ResourceHeader(name, stream.size());
  file.append(stream);
  return file;
}

std::string WriteFormResource(std::string_view name, std::string&& stream) {
  stream.insert(0, ResourceHeader(name, stream.size()));
  return std::move(stream);
}

std::string ResourceNameOfStream(std::string_view stream) {
  // p starts after the four signature bytes. An optional prefix byte with high nibble F carries
  // flags; with ffChildPos a type byte and a value follow, 1, 2 or 4 bytes wide for types 2, 3, 4
  // and 8 for any other. Then a length byte and the class name follow, and a short stream yields
  // an empty name.
  std::size_t p = 4;
  if (stream.size() <= p || stream.substr(0, 4) != kStreamSignature) return {};
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(stream[i]); };
  if ((byte(p) & 0xF0) == 0xF0) {
    std::uint8_t flags = byte(p++) & 0x0F;
    if (flags & ffChildPos) {
      if (p >= stream.size()) return {};
      std::uint8_t t = byte(p++);
      p += t == 2 ? 1 : t == 3 ? 2 : t == 4 ? 4 : 8;
    }
  }
  if (p >= stream.size()) return {};
  std::size_t len = byte(p++);
  if (p + len > stream.size()) return {};
  std::string name(stream.substr(p, len));
  for (char& c : name) {
    // Only ASCII letters are upper-cased, so the result does not depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

}  // namespace vkr
