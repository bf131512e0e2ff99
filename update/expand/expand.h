// expand.h - compressed members of a transfer set.
#pragma once

#include <win16.h>

// The 10 bytes that open every compressed member.
#define MEMBER_SIGNATURE_SIZE 10
extern const BYTE MemberSignature[MEMBER_SIGNATURE_SIZE];
