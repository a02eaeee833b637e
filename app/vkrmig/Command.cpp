#include "Command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "platform/Encoding.h"
#include "platform/Exception.h"

namespace vkr::cli {

ExitCode Guarded(const std::function<ExitCode()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    std::cerr << "vkrmig: " << e.what() << "\n";
    return ExitCode::Failed;
  }
}

bool UseAnsiCodePage(int CodePage) {
  if (SetAnsiCodePage(CodePage)) return true;
  std::cerr << "vkrmig: --ansi-codepage: unknown code page " << CodePage << "\n";
  return false;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(path + ": cannot open the file for reading");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Exception(path + ": cannot read the file");
  return bytes;
}

void CheckWritable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw Exception(path + ": cannot write the file: it is a folder");
  fs::path probe(path);
  probe += ".vkrmig-tmp";
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    if (!out) {
      const int code = errno;
      throw Exception(path + ": cannot write the file: " + std::strerror(code));
    }
  }
  fs::remove(probe, ec);
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path temp = target;
  temp += ".vkrmig-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw Exception(path + ": cannot create the file");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw Exception(path + ": cannot write the file");
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw Exception(path + ": cannot replace the file: " + ec.message());
  }
}

}  // namespace vkr::cli
