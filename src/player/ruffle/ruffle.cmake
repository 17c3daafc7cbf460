# The Flash player of the game window: Ruffle from npm, pinned with its integrity hash by
# package-lock.json, installed into the build tree (never into the sources) and copied beside the
# executables as bin/ruffle, where the running client looks for it.
find_program(NPM_PROGRAM npm REQUIRED)

set(LAUNCHER_RUFFLE_DIR ${CMAKE_BINARY_DIR}/bin/ruffle)
set(ruffle_npm_dir ${CMAKE_BINARY_DIR}/ruffle-npm)
set(ruffle_stamp ${LAUNCHER_RUFFLE_DIR}/package.json)

add_custom_command(
    OUTPUT ${ruffle_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ruffle_npm_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/package.json
            ${CMAKE_CURRENT_LIST_DIR}/package-lock.json ${ruffle_npm_dir}
    COMMAND ${NPM_PROGRAM} ci --prefix ${ruffle_npm_dir} --no-audit --no-fund --ignore-scripts
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${LAUNCHER_RUFFLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ruffle_npm_dir}/node_modules/@ruffle-rs/ruffle
            ${LAUNCHER_RUFFLE_DIR}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/package.json ${CMAKE_CURRENT_LIST_DIR}/package-lock.json
    COMMENT "Installing the Flash player (Ruffle) from npm"
    VERBATIM)
add_custom_target(launcher_ruffle ALL DEPENDS ${ruffle_stamp})
