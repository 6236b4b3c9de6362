// Keeps the window library non-empty while its folders are still empty.
