/*
 * Stores settings as string values under HKEY_CURRENT_USER, with each section a subkey of the
 * configured key. Every call opens the key afresh and closes it through TKey when it returns, so
 * no key stays open between calls. Reads fall back to Default, and writes fail silently.
 * OpenWinUserRegistry builds one for a key and matches the user-registry opener's signature.
 */
#ifdef _WIN32

#include "platform/WinRegIniFile.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/WinFileSystem.h"

namespace vkr {

namespace {

/// A registry key closed at the end of its scope.
class TKey {
 public:
  TKey() = default;
  ~TKey() {
    if (FH) RegCloseKey(FH);
  }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  // Gives the registry call a place to store the opened key, so TKey owns it and closes it.
  HKEY* Out() { return &FH; }
  HKEY Get() const { return FH; }

 private:
  HKEY FH = nullptr;
};

}  // namespace

std::string TWinRegIniFile::SubKey(const std::string& Section) const {
  // An empty section is the key itself; otherwise the key plus a section named Window gives
  // Key\Window.
  return Section.empty() ? FKey : FKey + "\\" + Section;
}

std::string TWinRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                       const std::string& Default) {
  TKey K;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(SubKey(Section)).c_str(), 0, KEY_QUERY_VALUE,
                    K.Out()) != ERROR_SUCCESS)
    return Default;
  const std::wstring Name = Utf8ToWide(Ident);
  DWORD Type = 0, Size = 0;
  // This first query only learns the type and the byte size; the value itself is read afterwards.
  if (RegQueryValueExW(K.Get(), Name.c_str(), nullptr, &Type, nullptr, &Size) != ERROR_SUCCESS)
    return Default;
  if (Type == REG_DWORD) {  // written by another program: read as its number
    DWORD V = 0;
    Size = sizeof V;
    RegQueryValueExW(K.Get(), Name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&V), &Size);
    return std::to_string(V);
  }
  if (Type != REG_SZ && Type != REG_EXPAND_SZ) return Default;
  // One extra wchar_t leaves room for a null even when the stored value lacks one; trailing nulls
  // are cut after the read.
  std::wstring Buf(Size / sizeof(wchar_t) + 1, L'\0');
  Size = static_cast<DWORD>(Buf.size() * sizeof(wchar_t));
  // If the value grew between the two queries, this read fails and Default is returned.
  if (RegQueryValueExW(K.Get(), Name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(Buf.data()),
                       &Size) != ERROR_SUCCESS)
    return Default;
  Buf.resize(Size / sizeof(wchar_t));
  while (!Buf.empty() && Buf.back() == L'\0') Buf.pop_back();
  return WideToUtf8(Buf);
}

void TWinRegIniFile::WriteString(const std::string& Section, const std::string& Ident,
                                 const std::string& Value) {
  TKey K;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(SubKey(Section)).c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, K.Out(), nullptr) != ERROR_SUCCESS)
    return;
  const std::wstring V = Utf8ToWide(Value);
  // The size counts the terminating null, as REG_SZ values are stored with one.
  RegSetValueExW(K.Get(), Utf8ToWide(Ident).c_str(), 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(V.c_str()),
                 static_cast<DWORD>((V.size() + 1) * sizeof(wchar_t)));
}

bool TWinRegIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  TKey K;
  return RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(SubKey(Section)).c_str(), 0, KEY_QUERY_VALUE,
                       K.Out()) == ERROR_SUCCESS &&
         RegQueryValueExW(K.Get(), Utf8ToWide(Ident).c_str(), nullptr, nullptr, nullptr, nullptr) ==
             ERROR_SUCCESS;
}

std::unique_ptr<TRegIniFile> OpenWinUserRegistry(const std::string& Key) {
  return std::make_unique<TWinRegIniFile>(Key);
}

}  // namespace vkr

#endif  // _WIN32
