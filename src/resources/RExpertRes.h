#pragma once
// The user texts of the system, in one place (captions, messages, log entries).
// Every text a user can read is defined here and used by name.

namespace vkr::res {

}  // namespace vkr::res
