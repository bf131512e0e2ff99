// The first instance's end of the calls between instances
// (user/instance_link.h has the later one's).
#pragma once

#include <string>

namespace win16::user {

// The first instance's end: reads one call from fd, makes it on this
// process's windows and writes the answer.  describe (may be null) receives
// a line saying what was done.  False at the end of the stream or on a
// broken record.
bool ServeInstanceCall(int fd, std::string *describe);

}  // namespace win16::user
