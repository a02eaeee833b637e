#include "host/ProductMenu.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace vkr {
namespace {

TEST(ProductMenuTest, RemoveAmpersands) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c :
       {Case{"&Velkora", "Velkora"}, Case{"Velkora", "Velkora"}, Case{"", ""}, Case{"A&&B", "A&B"},
        Case{"&&&x", "&x"}, Case{"x&", "x"}, Case{"&M&igration", "Migration"}}) {
    EXPECT_EQ(RemoveAmpersands(c.in), c.out) << c.in;
  }
}

TEST(ProductMenuTest, ItemsAreAddedChosenAndRemovedByName) {
  TKSProductMenu product("&Velkora");
  TKSMenu& menu = product.GetSubMenu();
  int changes = 0, clicks = 0;
  menu.OnChange = [&] { ++changes; };
  menu.AddWizard("&One", "ItemOne", [&] { ++clicks; });
  // An item whose handler takes itself away (as an expert released from its own item would).
  menu.AddWizard("&Two", "ItemTwo", [&] { menu.RemoveItem("ItemTwo"); });
  EXPECT_THROW(menu.AddWizard("&Again", "ItemOne", [] {}), Exception);
  ASSERT_EQ(menu.Items().size(), 2u);
  EXPECT_EQ(menu.Items()[0].Caption, "&One");
  EXPECT_EQ(changes, 2);

  EXPECT_TRUE(menu.Click("ItemOne"));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(menu.Click("ItemTwo"));
  EXPECT_EQ(menu.FindItem("ItemTwo"), nullptr);
  EXPECT_FALSE(menu.Click("ItemTwo"));
  EXPECT_FALSE(menu.RemoveItem("ItemTwo"));

  // A host that cannot take the item leaves the menu as it was.
  menu.OnChange = [] { throw Exception("locked"); };
  EXPECT_THROW(menu.AddWizard("&Three", "ItemThree", [] {}), Exception);
  EXPECT_EQ(menu.Items().size(), 1u);
}

}  // namespace
}  // namespace vkr
