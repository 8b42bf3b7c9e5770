// tovrin.cpp: the game's executable; the desktop device's main() enters the shell's WinMain.
