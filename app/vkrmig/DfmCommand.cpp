/*
 * Converts form files between the binary form and text in either direction. The binary side
 * accepts either a resource header or a bare component stream. To-text strips the header when
 * present and then decodes the stream. To-binary encodes the text into a stream and then wraps it
 * in a resource named after the stream.
 */
#include "DfmCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "platform/BinaryStream.h"
#include "platform/Exception.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"

namespace vkr::cli {

void SetupDfmCommand(CLI::App& app, RunSlot& run) {
  CLI::App* dfm = app.add_subcommand("dfm", "Convert form files between binary and text form");
  // A bare "dfm" is rejected, so one of to-text or to-binary must follow.
  dfm->require_subcommand(1);

  auto toText = std::make_shared<TDfmOptions>();
  CLI::App* t = dfm->add_subcommand(
      "to-text", "Binary form file to text (standard output when OUT is left out)");
  t->add_option("IN", toText->Input, "binary form file (FF 0A 00 header, or a bare TPF0 stream)")
      ->required();
  t->add_option("OUT", toText->Output, "text form file to write");
  t->callback([toText, &run] { run = [toText] { return RunDfmToText(*toText); }; });

  auto toBinary = std::make_shared<TDfmOptions>();
  CLI::App* b = dfm->add_subcommand("to-binary", "Text form file to a binary form file");
  b->add_option("IN", toBinary->Input, "text form file")->required();
  b->add_option("OUT", toBinary->Output, "binary form file to write")->required();
  b->callback([toBinary, &run] { run = [toBinary] { return RunDfmToBinary(*toBinary); }; });
}

ExitCode RunDfmToText(const TDfmOptions& opts) {
  return Guarded([&] {
    std::string file = ReadWholeFile(opts.Input);
    std::string_view stream = file;
    std::size_t offset = 0;
    // With a header, the stream starts at DataOffset, and that offset is passed along with the
    // stream. A bare stream starts at 0.
    if (IsBinaryForm(file)) {
      offset = ReadFormResourceHeader(file, opts.Input).DataOffset;
      stream.remove_prefix(offset);
    } else if (file.compare(0, kStreamSignature.size(), kStreamSignature) != 0) {
      throw Exception(opts.Input +
                      ": not a binary form file (expected FF 0A 00 or TPF0 at offset 0)");
    }
    std::string text = ObjectBinaryToText(stream, opts.Input, offset);
    if (opts.Output.empty()) {
      // The exact byte count is written, so any NUL bytes in the text reach the output. A failed
      // write shows up in the stream state after the flush.
      std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
      std::cout.flush();
      if (!std::cout) throw Exception("cannot write to standard output");
    } else {
      WriteWholeFile(opts.Output, text);
    }
    return ExitCode::Ok;
  });
}

ExitCode RunDfmToBinary(const TDfmOptions& opts) {
  return Guarded([&] {
    std::string text = ReadWholeFile(opts.Input);
    if (IsBinaryForm(text)) throw Exception(opts.Input + ": already a binary form file");
    std::string stream = ObjectTextToBinary(text, opts.Input);
    // The swap frees the text's memory before the resource copy of the stream is built.
    std::string().swap(text);
    const std::string name = ResourceNameOfStream(stream);
    WriteWholeFile(opts.Output, WriteFormResource(name, std::move(stream)));
    return ExitCode::Ok;
  });
}

}  // namespace vkr::cli
