# The web build's programs (scripts/web.sh): the page's game, and the
# headless runner that node runs as `tavoni --headless` runs.
set(TAVONI_WEB_FLAGS -O2)

# The watch view keeps save states of the replay it plays; its exports.
add_executable(tavoni-web web_main.cpp web_session.cpp web_watch.cpp watch_controls.cpp save_state.cpp)
set(TAVONI_WEB_WATCH_EXPORTS
  _tavoni_watch_leave_game _tavoni_watch_back_to_game _tavoni_watch_game_kept _tavoni_watch_seek _tavoni_watch_advance
  _tavoni_watch_pause _tavoni_watch_speed _tavoni_watch_paused _tavoni_watch_times _tavoni_watch_frame
  _tavoni_watch_length _tavoni_watch_seeking _tavoni_watch_states _tavoni_watch_clock_frames)
list(JOIN TAVONI_WEB_WATCH_EXPORTS "," TAVONI_WEB_WATCH_EXPORTS)
target_link_libraries(tavoni-web PRIVATE tavoni_app tavoni_host_web)
target_compile_options(tavoni-web PRIVATE ${TAVONI_WEB_FLAGS})
target_link_options(tavoni-web PRIVATE ${TAVONI_WEB_FLAGS}
  --no-entry -lidbfs.js
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s MODULARIZE=1"
  "SHELL:-s EXPORT_NAME=TavoniModule"
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,IDBFS,ccall,UTF8ToString]"
  "SHELL:-s EXPORTED_FUNCTIONS=[_tavoni_start,_tavoni_tick,_tavoni_next_frame_ms,_tavoni_save,_tavoni_write_settings,_tavoni_stop,_tavoni_replay_largest,_tavoni_status,_tavoni_frame_delay,_tavoni_sound_on,_tavoni_state,_tavoni_key,_tavoni_pointer_down,_tavoni_pointer_move,_tavoni_pointer_up,_tavoni_screen_button,_tavoni_gamepad,_tavoni_gamepad_gone,_tavoni_menu_icon,_tavoni_focus_lost,_tavoni_release_all,${TAVONI_WEB_WATCH_EXPORTS},_tavoni_set_ticket,_tavoni_session_whole,_tavoni_session_ranked,_tavoni_game_state,_tavoni_points,_tavoni_write_recording,_malloc,_free]")

add_executable(tavoni-headless headless_main.cpp)
target_link_libraries(tavoni-headless PRIVATE tavoni_app)
target_link_options(tavoni-headless PRIVATE ${TAVONI_WEB_FLAGS}
  "SHELL:-s ENVIRONMENT=node"
  "SHELL:-s NODERAWFS=1"
  "SHELL:-s EXIT_RUNTIME=1"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1")
