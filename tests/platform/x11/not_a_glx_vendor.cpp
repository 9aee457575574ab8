// A library in the place of a GLX vendor library that cannot be loaded as
// one: it has no vendor entry point. A display whose vendor is this one has
// no usable GLX in the client, though the server offers the extension.
extern "C" int kelvane_not_a_glx_vendor = 0;
