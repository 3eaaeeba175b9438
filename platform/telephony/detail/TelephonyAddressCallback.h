#pragma once

#include "SofiaTypes.h"
#include "platform/telephony/TelephonyAddress.h"

namespace telephony {

// sofia's event callback for a line's stack: forwards every event to the
// line it was created for.
struct TelephonyAddress::Callback {
  static void onEvent(nua_event_t event, int status, char const* phrase, nua_t*,
                      TelephonyAddress* self, nua_handle_t* handle, TelephonyCall* call,
                      sip_t const* sip, tagi_t tags[]) {
    self->dispatch(event, status, QString::fromUtf8(phrase ? phrase : ""), handle, call, sip, tags);
  }
};

}  // namespace telephony
