GalleryWindow {
    page: "status"
}
