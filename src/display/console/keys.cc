// Key decoding lands with the terminal device.
