#include "host/ProductMenu.h"

#include <algorithm>

#include "platform/BusyIndicator.h"
#include "platform/Exception.h"
#include "platform/UIServices.h"

namespace vkr {

void TKSMenu::AddWizard(const std::string& Caption, const std::string& Name,
                        std::function<void()> OnClick) {
  // Names identify items (an expert takes its own away by name), so they stay unique, as the
  // component names of one owner do.
  if (FindItem(Name)) throw Exception("A menu item named " + Name + " already exists.");
  FItems.push_back(TKSMenuItem{Caption, Name, std::move(OnClick)});
  try {
    Changed();
  } catch (...) {
    // An item the host could not take must not stay behind: its caller sees the error and
    // may be gone before anyone chooses the item.
    FItems.pop_back();
    throw;
  }
}

bool TKSMenu::RemoveItem(const std::string& Name) {
  auto It = std::find_if(FItems.begin(), FItems.end(),
                         [&](const TKSMenuItem& I) { return I.Name == Name; });
  if (It == FItems.end()) return false;
  FItems.erase(It);
  Changed();
  return true;
}

void TKSMenu::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

const TKSMenuItem* TKSMenu::FindItem(const std::string& Name) const {
  for (const auto& I : FItems)
    if (I.Name == Name) return &I;
  return nullptr;
}

bool TKSMenu::Click(const std::string& Name) const {
  const TKSMenuItem* Item = FindItem(Name);
  if (!Item) return false;
  // A copy: the handler may change the menu (and so the item) while it runs.
  std::function<void()> Handler = Item->OnClick;
  if (Handler) Handler();
  return true;
}

void TKSMenu::Changed() const {
  if (OnChange) OnChange();
}

std::string RemoveAmpersands(const std::string& S) {
  std::string R;
  R.reserve(S.size());
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '&') {
      R += S[I];
    } else if (I + 1 < S.size() && S[I + 1] == '&') {
      R += '&';
      ++I;
    }
  }
  return R;
}

TKSProductMenu& Menu() {
  auto Host = Supports<IKSHostApplication>(BorlandIDEServices);
  TKSProductMenu* Product = Host ? Host->GetProductMenu() : nullptr;
  if (!Product) throw Exception("The host offers no Velkora product menu.");
  return *Product;
}

bool ConnectHostApplication(const std::shared_ptr<IUnknown>& Services) {
  auto Host = Supports<IKSHostApplication>(Services);
  if (!Host) return false;
  if (TUIServices* UI = Host->GetUIServices()) SetUIServices(UI);
  if (TUserRegistryOpener Opener = Host->GetRegistryOpener()) SetUserRegistryOpener(Opener);
  if (TBusyIndicator* Busy = Host->GetBusyIndicator()) SetBusyIndicator(Busy);
  return true;
}

}  // namespace vkr
