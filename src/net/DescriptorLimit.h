#pragma once

namespace hoplib::inet::socket {

// Raises the soft limit of open descriptors to the hard limit, as servers do: every connection
// costs one. Leaves the limit as it was when the system refuses.
void RaiseDescriptorLimit();

}  // namespace hoplib::inet::socket
