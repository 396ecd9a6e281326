/* Preloaded into the program in the window tests: modules that the display
 * libraries load at run time (the GL driver) stay loaded to the end, so that
 * the leak check at exit can still name their frames, and the memory they
 * hold from their own globals counts as reachable, as it is while they are
 * loaded. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
