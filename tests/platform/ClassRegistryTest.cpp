/*
 * Checks the process-wide TClassRegistry reached through Instance. Class and property lookups
 * ignore case, and only whole property names match. A scoped TClassRegistration registers a class
 * with its published properties and, on destruction, puts back whatever that name held before, so
 * registrations can nest.
 */
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

namespace vkr {
namespace {

TEST(ClassRegistry, ClassesAndPropertiesIgnoreCase) {
  TClassRegistry& R = TClassRegistry::Instance();
  TClassRegistration Reg("TVKRTestQuery", {"SQL", "Connection"});
  EXPECT_TRUE(R.IsRegistered("TVKRTestQuery"));
  EXPECT_TRUE(R.IsRegistered("tvkrtestquery"));
  EXPECT_TRUE(R.HasPublishedProperty("TVKRTESTQUERY", "sql"));
  EXPECT_TRUE(R.HasPublishedProperty("TVKRTestQuery", "Connection"));
  EXPECT_FALSE(R.HasPublishedProperty("TVKRTestQuery", "SQL.Strings"));
  EXPECT_FALSE(R.HasPublishedProperty("TVKRTestQuery", ""));
  EXPECT_FALSE(R.IsRegistered(""));
  EXPECT_FALSE(R.HasPublishedProperty("TVKRTestOther", "SQL"));
  EXPECT_EQ(R.PublishedProperties("tvkrTESTquery"),
            (std::vector<std::string>{"SQL", "Connection"}));
  EXPECT_EQ(R.PublishedProperties("TVKRTestOther"), std::nullopt);
}

TEST(ClassRegistry, RegistrationGuardRestoresThePreviousState) {
  TClassRegistry& R = TClassRegistry::Instance();
  {
    TClassRegistration Outer("TVKRTestTable", {"TableName"});
    {
      // Registering the same name again in another case replaces the property list rather than
      // adding to it.
      TClassRegistration Inner("tvkrtesttable", {"Active"});
      EXPECT_FALSE(R.HasPublishedProperty("TVKRTestTable", "TableName"));
      EXPECT_TRUE(R.HasPublishedProperty("TVKRTestTable", "Active"));
    }
    EXPECT_TRUE(R.HasPublishedProperty("TVKRTestTable", "TableName"));
    EXPECT_FALSE(R.HasPublishedProperty("TVKRTestTable", "Active"));
  }
  EXPECT_FALSE(R.IsRegistered("TVKRTestTable"));
  // RegisterClass has no guard, so the test unregisters the class itself. A second UnregisterClass
  // then finds nothing and returns false.
  R.RegisterClass("TVKRTestEmpty", {});
  EXPECT_TRUE(R.IsRegistered("TVKRTestEmpty"));
  EXPECT_FALSE(R.HasPublishedProperty("TVKRTestEmpty", "Left"));
  EXPECT_TRUE(R.UnregisterClass("TVKRTESTEMPTY"));
  EXPECT_FALSE(R.UnregisterClass("TVKRTestEmpty"));
}

}  // namespace
}  // namespace vkr
