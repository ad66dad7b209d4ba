#pragma once
// The settings file's sections as a first run writes them (no file before),
// key for key in reading order. The engine object writes them in this order.

inline constexpr const char* DEFAULT_KEZ_SECTION =
    "[Kez]\r\n"
    "warning=Do NOT modify this file unless you are explicitly instructed to do so!\r\n"
    "debugLevel=0\r\n"
    "debugCode=1\r\n"
    "frameRate=0.01500000\r\n"
    "maxFrameDuration=0.50000000\r\n"
    "defaultLanguage=-1\r\n"
    "bEmulateLocalhost=Yes\r\n";

// The three alignment values are 0: GL samples at pixel centres, so the
// cameras need no half-texel offset.
inline constexpr const char* DEFAULT_GRAPHICS_SECTION =
    "[KezGraphics]\r\n"
    "fovWidth=800\r\n"
    "fovHeight=600\r\n"
    "screenWidth=800\r\n"
    "screenHeight=600\r\n"
    "bpp=32\r\n"
    "textureBPP=32\r\n"
    "texelAlignment.x=0.50000000\r\n"
    "texelAlignment.y=-0.50000000\r\n"
    "texelAlignment.z=0.00000000\r\n"
    "bFullScreen=Yes\r\n"
    "bBackfaceClip=No\r\n"
    "bAlphaBlend=Yes\r\n"
    "bAlphaTest=Yes\r\n"
    "bBilinearFilter=Yes\r\n"
    "bUseReferenceDevice=No\r\n"
    "bUseHardwareTL=Yes\r\n"
    "bUseVSync=No\r\n"
    "bDither=No\r\n"
    "bEnableFontCache=Yes\r\n"
    "bBrokenAlphaOp=No\r\n"
    "bTFACTORSupport=No\r\n"
    "bSimulate256x256TextureHW=Yes\r\n"
    "backBufferCount=1\r\n"
    "preferredDeviceType=0\r\n";

inline constexpr const char* DEFAULT_INPUT_SECTION =
    "[KezInput]\r\n"
    "bTrackKeyboard=Yes\r\n"
    "bTrackMouse=Yes\r\n"
    "bTrackJoystick=Yes\r\n"
    "joystickDeadZone=0.20000000\r\n";

inline constexpr const char* DEFAULT_AUDIO_SECTION =
    "[KezAudio]\r\n"
    "bMute=No\r\n"
    "frequency=44100\r\n"
    "channels=32\r\n";
