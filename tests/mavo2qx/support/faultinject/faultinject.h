// The fault injection of the tests (faultinject.cpp), linked into a test program: one allocation made to fail
// as it fails where memory runs out (std::bad_alloc, or null from the nothrow forms, errno ENOMEM).
#pragma once

extern "C" {
// Makes the `nth` allocation from now fail (1: the next one); 0 disarms.
void MavoFailAllocation(unsigned long nth);
// Whether the armed allocation failed since MavoFailAllocation; disarms.
bool MavoAllocationFailed();
}
