// Holds the compiled resources.
