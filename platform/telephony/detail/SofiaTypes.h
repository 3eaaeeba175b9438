#pragma once

// Every file that includes a sofia-sip header includes this one first, so the
// callback "magic" pointers have the same types everywhere.
namespace telephony {
class TelephonyAddress;
class TelephonyCall;
}  // namespace telephony

#define SU_ROOT_MAGIC_T void
#define NUA_MAGIC_T telephony::TelephonyAddress
#define NUA_HMAGIC_T telephony::TelephonyCall

#include <sofia-sip/nua.h>
#include <sofia-sip/nua_tag.h>
#include <sofia-sip/sip_header.h>
#include <sofia-sip/sip_status.h>
#include <sofia-sip/su_tag.h>
#include <sofia-sip/su_wait.h>
