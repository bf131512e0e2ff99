// signature.cpp - the mark of a compressed member.
#include "expand/expand.h"

const BYTE MemberSignature[MEMBER_SIGNATURE_SIZE] = {'S', 'Z', 'M', 'V', 'L', 0x06, 0x57, 0x13, 0x40, 0x36};
