/*
 * Runs one bo-ewts input context from Open to Close, with every key's committed text gathering in
 * one shared buffer until the caller clears it.
 */
#include "bench/m17n_session.h"

bool M17nSession::Open(const char* ewts_text) {
  M17N_INIT();
  im = minput_open_im(msymbol("bo"), msymbol("ewts"), nullptr);
  if (im == nullptr) return false;
  ic = minput_create_ic(im, nullptr);
  if (ic == nullptr) return false;
  produced = mtext();
  for (const char* c = ewts_text; *c != 0; ++c) {
    const char name[2] = {*c, 0};
    keys.push_back(*c == '\n' ? msymbol("Return") : msymbol(name));
  }
  return true;
}

void M17nSession::PressAsClient(MSymbol key, char character) {
  // A filtered key is still being composed; a negative lookup means the method left the key
  // unhandled, though text committed before it may already be in produced.
  if (minput_filter(ic, key, nullptr) != 0 || minput_lookup(ic, key, nullptr, produced) >= 0)
    return;
  if (character == '\b') {
    if (mtext_len(produced) > 0) mtext_del(produced, mtext_len(produced) - 1, mtext_len(produced));
  } else {
    mtext_cat_char(produced, character);
  }
}

void M17nSession::Flush() {
  // The reset ends the composition, and the lookup without a key then collects what it left.
  minput_reset_ic(ic);
  minput_lookup(ic, Mnil, nullptr, produced);
}

void M17nSession::Close() {
  if (produced != nullptr) m17n_object_unref(produced);
  // The context goes before the input method it was created from.
  if (ic != nullptr) minput_destroy_ic(ic);
  if (im != nullptr) minput_close_im(im);
  M17N_FINI();
}
