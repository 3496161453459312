# The game keeps its state at the real game's fixed addresses: a fixed image base well below
# them, no relocation at load time, and the state section pinned at 0x01005000. The space
# between the image's last ordinary section and the state section is left unmapped.
target_link_options(winmine PRIVATE
  -Wl,--image-base=0x400000
  -Wl,--disable-dynamicbase
  -Wl,--section-start=.gamemem=0x1005000)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  # Without this the 64-bit loader may still place the image high.
  target_link_options(winmine PRIVATE -Wl,--disable-high-entropy-va)
endif()
