// Nothing of its own: the target exists to make the precompiled header.
