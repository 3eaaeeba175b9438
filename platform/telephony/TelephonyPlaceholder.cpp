// The SIP side of the telephony layer grows here.
