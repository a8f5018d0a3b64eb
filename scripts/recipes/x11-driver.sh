# Sourced by the Wine recipes. One of Debian's patches leaves a child window's device context without an X drawable,
# so all that is drawn there with OpenGL is lost. Only the X11 driver is rebuilt, without that patch.
# rebuild_x11_driver TREE ARCHITECTURE: replaces the driver in a tree made by mirror_wine; amd64 or i386.
rebuild_x11_driver() {
    local tree=$1 architecture=$2 driver sources bits=()
    [[ $architecture == amd64 ]] || bits=(-m32)
    (
        enter_source wine
        patch -R -p1 <debian/patches/warnings/uninitialized-variables.patch

        # Debian ships the tree without its generated files.
        debian/scripts/generate server/trace.generated make_requests
        debian/scripts/generate server/request.generated make_requests
        tools/make_requests
        (cd dlls/opengl32 && ./make_opengl)
        (cd dlls/winevulkan && PATH=/usr/bin:$PATH ./make_vulkan -x "$(installed_file libvulkan-dev vk.xml)")
        cp "$(installed_file autotools-dev config.guess)" "$(installed_file autotools-dev config.sub)" tools/
        autoreconf
        # Without --enable-win64, configure checks the 32-bit libraries and compiles with -m32.
        # It fails at its last step, the Makefile; only config.h is needed.
        local win64=()
        [[ $architecture != amd64 ]] || win64=(--enable-win64)
        ./configure "${win64[@]}" --without-mingw --without-freetype --without-vulkan --disable-tests ||
            test -f include/config.h

        driver=$(installed_file "libwine:$architecture" winex11.so)
        mapfile -t sources < <(grep -l 'pragma makedep unix' dlls/winex11.drv/*.c)
        rm "$tree${driver#/usr}"
        # The Windows headers are the same for both architectures.
        gcc "${bits[@]}" -O2 -w -shared -fPIC -fno-strict-aliasing -fno-stack-protector -D__WINESRC__ -DWINE_UNIX_LIB \
            -Iinclude -I"$(dirname "$(installed_file libwine-dev:amd64 oaidl.idl)")" -Idlls/winex11.drv "${sources[@]}" \
            -L"$(dirname "$driver")" -l:win32u.so -l:ntdll.so -lX11 -lXext -lm -Wl,-z,defs -Wl,-Bsymbolic \
            -o "$tree${driver#/usr}"
    )
}
